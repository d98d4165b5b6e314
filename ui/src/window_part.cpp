/*
 * Loads the windowed part of a program from a shared library at run time, so that the program can
 * also run without a display. LoadWindowPartWhereShown checks the environment, then Load opens the
 * library, fetches its entry and accepts it if the interface number and the program name match.
 * The resulting CWindowPart holds the library beside the entry whose functions it calls.
 */
#include "ui/window_part.h"

#include <cstdio>
#include <cstdlib>

#include "platform/dbus_activation.h"
#include "platform/dynamic_library.h"

namespace vlk {

namespace {

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset.
    return value != nullptr && *value != '\0';
}

}  // namespace

bool WindowsCanShow()
{
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM");
}

std::filesystem::path WindowPartPath(const std::string& file)
{
    const std::filesystem::path folder = CurrentProgramPath().parent_path();
    std::error_code ec;
    if (std::filesystem::is_regular_file(folder / file, ec))
        return folder / file;
    return (folder / ".." / "lib" / "vlk" / file).lexically_normal();
}

std::unique_ptr<CWindowPart> CWindowPart::Load(const std::string& file, const std::string& program,
                                               std::string* error)
{
    const std::filesystem::path path = WindowPartPath(file);
    std::string reason;
    auto library = DynamicLibrary::Open(path.string(), &reason);
    const auto function = library ? library->Function<WindowPartFunction>(kWindowPartSymbol, &reason) : nullptr;
    const VlkWindowPartEntry* entry = function ? function() : nullptr;
    // If opening or the symbol lookup failed, no branch applies and the reason from that step
    // stands. The interface number is compared before the program name is read from the entry.
    if (function && entry == nullptr)
        reason = path.string() + ": gives no window part";
    else if (entry && entry->abi != kWindowPartAbi)
        reason = path.string() + ": window part of another build (interface " + std::to_string(entry->abi) + ", not " +
                 std::to_string(kWindowPartAbi) + ")";
    else if (entry && (entry->program == nullptr || program != entry->program))
        reason = path.string() + ": the window part of " + (entry->program ? entry->program : "another program");
    else if (entry)
        return std::unique_ptr<CWindowPart>(new CWindowPart(std::move(library), *entry));
    if (error)
        *error = reason;
    return nullptr;
}

std::unique_ptr<CWindowPart> LoadWindowPartWhereShown(const std::string& file, const std::string& program)
{
    // Having no display is a normal way to run and prints nothing; a failed load is reported
    // below.
    if (!WindowsCanShow())
        return nullptr;
    std::string error;
    auto part = CWindowPart::Load(file, program, &error);
    if (!part)
        std::fprintf(stderr, "%s: runs without a window: %s\n", program.c_str(), error.c_str());
    return part;
}

std::unique_ptr<CWindowPart> CWindowPart::Linked(const VlkWindowPartEntry& entry)
{
    // The entry is part of the program itself, so there is no library to hold.
    return std::unique_ptr<CWindowPart>(new CWindowPart(nullptr, entry));
}

CWindowPart::CWindowPart(std::unique_ptr<DynamicLibrary> library, const VlkWindowPartEntry& entry)
    : library_(std::move(library)), entry_(entry)
{
}

CWindowPart::~CWindowPart() = default;

std::unique_ptr<QCoreApplication> CWindowPart::MakeApplication(int& argc, char** argv) const
{
    return std::unique_ptr<QCoreApplication>(entry_.make_application(argc, argv));
}

void CWindowPart::ShowFailure(std::uint32_t text_id, const std::string& caption, const std::string& text) const
{
    entry_.show_failure(text_id, caption, text);
}

}  // namespace vlk
