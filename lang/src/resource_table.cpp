#include "lang/resource_table.h"

#include <algorithm>

namespace vlk {
namespace {

// Linear search: a deliverable's table holds a few hundred entries at most.
template <typename Entry, typename Match>
const char* FindBuiltin(std::span<const Entry> table, Match match)
{
    const auto it = std::find_if(table.begin(), table.end(), match);
    return it == table.end() ? nullptr : it->text;
}

const char* FromPack(const LoadedLanguagePack* pack, auto lookup)
{
    return pack ? lookup(pack->pack()) : nullptr;
}

}  // namespace

ResourceTable::ResourceTable(BuiltinTexts builtin) : builtin_(builtin) {}

void ResourceTable::UsePack(std::shared_ptr<const LoadedLanguagePack> pack)
{
    // May release the last share in the previous pack and with it the library behind its texts,
    // which is why the public lookups return copies instead of pointers.
    pack_ = std::move(pack);
}

const char* ResourceTable::PackString(std::uint32_t id) const
{
    return FromPack(pack_.get(),
                    [id](const VlkLanguagePack& p) { return p.string_text ? p.string_text(id) : nullptr; });
}

const char* ResourceTable::BuiltinString(std::uint32_t id) const
{
    return FindBuiltin(builtin_.strings, [id](const StringText& e) { return e.id == id; });
}

const char* ResourceTable::PackDialog(std::uint32_t dialog, std::uint32_t control) const
{
    return FromPack(pack_.get(), [=](const VlkLanguagePack& p) {
        return p.dialog_text ? p.dialog_text(dialog, control) : nullptr;
    });
}

const char* ResourceTable::BuiltinDialog(std::uint32_t dialog, std::uint32_t control) const
{
    return FindBuiltin(builtin_.dialogs,
                       [=](const DialogText& e) { return e.dialog == dialog && e.control == control; });
}

std::string ResourceTable::String(std::uint32_t id) const
{
    const char* text = PackString(id);
    if (!text)
        text = BuiltinString(id);
    return text ? text : "";
}

std::string ResourceTable::Dialog(std::uint32_t dialog, std::uint32_t control) const
{
    const char* text = PackDialog(dialog, control);
    if (!text)
        text = BuiltinDialog(dialog, control);
    return text ? text : "";
}

std::string ResourceTable::Menu(std::uint32_t menu, std::uint32_t command) const
{
    const char* text = FromPack(pack_.get(), [=](const VlkLanguagePack& p) {
        return p.menu_text ? p.menu_text(menu, command) : nullptr;
    });
    if (!text)
        text = FindBuiltin(builtin_.menus, [=](const MenuText& e) {
            return e.menu == menu && e.command == command;
        });
    return text ? text : "";
}

bool ResourceTable::HasString(std::uint32_t id) const
{
    return PackString(id) != nullptr || BuiltinString(id) != nullptr;
}

std::uint16_t ResourceTable::PackLanguage() const
{
    return pack_ ? pack_->version().language & 0x3FF : 0;
}

namespace {

// The pack's text where it converts as the built-in one does.
std::string Checked(const char* pack, const char* builtin)
{
    // Compares kinds in order, not width or precision: "%1.2f" may replace "%3.2f", but a "%d" in
    // place of "%s" brings back the built-in text. Without a built-in text there is nothing to
    // compare, and the pack's is taken.
    if (pack && (!builtin || Conversions(pack) == Conversions(builtin)))
        return pack;
    return builtin ? builtin : "";
}

}  // namespace

std::string ResourceTable::FormatString(std::uint32_t id, std::initializer_list<FormatArg> args) const
{
    return FormatText(Checked(PackString(id), BuiltinString(id)), args);
}

std::string ResourceTable::FormatDialog(std::uint32_t dialog, std::uint32_t control,
                                        std::initializer_list<FormatArg> args) const
{
    return FormatText(Checked(PackDialog(dialog, control), BuiltinDialog(dialog, control)), args);
}

}  // namespace vlk
