// Commands on the handheld: its folder setting, the sets it holds, and
// copies between PC parameter files and the handheld. A copy of several
// items goes on past an item it must skip (a name taken, a name that cannot
// be a file name) and ends with status 2; a failing store stops it.

#include <algorithm>
#include <filesystem>
#include <optional>

#include "model/parameter_file.h"
#include "palmcallwire/handheld_folder.h"
#include "palmcallwire/set_block.h"
#include "palmcallwire/set_names.h"
#include "palmcallwire/set_store.h"
#include "support.h"
#include "tables.h"

namespace zekctl {

namespace {

namespace fs = std::filesystem;
using palm::StoreStatus;

// A message for one item of several; unlike Fail, what is done stays in out.
int Report(Output& output, const std::string& message, int status)
{
    output.err += "zekctl: " + message + "\n";
    return status;
}

// A folder there now; false for anything else, a path that cannot be looked at too.
bool IsFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

// The store of the folder set now; nullopt (after Fail) when none is set.
std::optional<palm::SetStore> OpenStore(Output& output)
{
    const auto folder = palm::HandheldFolder();
    if (!folder) {
        Fail(output, "no handheld folder is set (zekctl palm folder PATH)", kDeviceFailed);
        return std::nullopt;
    }
    return palm::SetStore(*folder);
}

// Names, taken and bad names are the caller's input; the rest is the handheld's.
int StatusOf(const palm::StoreResult& result)
{
    switch (result.status) {
    case StoreStatus::NotFound:
    case StoreStatus::Exists:
    case StoreStatus::BadName:
        return kBadInput;
    default:
        return kDeviceFailed;
    }
}

std::string StoreMessage(const palm::SetStore& store, const palm::StoreResult& result)
{
    return palm::StoreResultText(result) + " (" + store.file().string() + ")";
}

// Why the set of that name could not be found.
std::string FindMessage(const palm::SetStore& store, const std::string& name, const palm::StoreResult& result)
{
    return result.status == StoreStatus::NotFound ? "no set '" + name + "' on the handheld"
                                                  : StoreMessage(store, result);
}

int ShowFolder(Output& output)
{
    const auto folder = palm::HandheldFolder();
    if (!folder) {
        Note(output, "no handheld folder is set");
        return kOk;
    }
    if (!IsFolder(*folder))
        Note(output, folder->string() + " is not there now: no handheld");
    output.out = folder->string() + "\n";
    return kOk;
}

int StoreFolder(const fs::path& folder, Output& output)
{
    if (const vlk::RegStatus s = palm::SetHandheldFolder(folder); s != vlk::RegStatus::Ok)
        return Fail(output, std::string("cannot write the user settings: ") + vlk::RegStatusText(s), kSettingsFailed);
    return kOk;
}

// The PC files read, each with the set name it takes.
struct PcSet {
    std::string file;
    std::string name;
    vlk::dt_parameter block;
};

// Reads every file before anything is stored, so that a bad file stores nothing.
bool ReadPcSets(const Arguments& args, std::vector<PcSet>& out, Output& output)
{
    const bool named = args.options.contains("name");
    if (args.positional.empty() || (named && args.positional.size() != 1)) {
        Fail(output, named ? "--name takes exactly one FILE" : "palm import needs one FILE or more");
        return false;
    }
    for (const std::string& file : args.positional) {
        PcSet set{file, named ? OptionText(args, "name") : fs::path(file).filename().string(), {}};
        if (!LoadFile(file, set.block, output))
            return false;
        out.push_back(set);
    }
    return true;
}

// Stores one set under its name as the handheld adapts it; an existing one
// is replaced only with --force.
int ImportSet(palm::SetStore& store, const PcSet& pc, bool force, Output& output)
{
    const std::string name = palm::AdaptName(pc.name);
    if (name != pc.name)
        Note(output, "'" + pc.name + "' is stored as '" + name + "' (set names hold at most 32 bytes)");
    dt_palm_set set;
    if (!palm::MakeSet(name, pc.block, set))
        return Report(output, pc.file + ": the handheld cannot store a set named '" + name + "'", kBadInput);
    palm::StoreResult result = store.Add(set);
    if (result.status == StoreStatus::Exists && force)
        result = store.Replace(name, set);
    if (result.status == StoreStatus::Exists)
        return Report(output, "a set named '" + name + "' is on the handheld already (--force replaces it)",
                      kBadInput);
    if (!result.ok())
        return Report(output, StoreMessage(store, result), StatusOf(result));
    output.out += name + "\n";
    return kOk;
}

// Which sets to export, and where to: --dir DIR (default the working
// directory) or, for one set, -o FILE.
struct ExportPlan {
    std::vector<std::string> names;
    fs::path dir;
    std::optional<fs::path> file;
};

// The sets named and the target, from the words alone.
bool PlanExport(const Arguments& args, ExportPlan& plan, Output& output)
{
    const bool all = args.options.contains("all");
    if (all == !args.positional.empty()) {
        Fail(output, "palm export needs NAME... or --all");
        return false;
    }
    if (args.options.contains("output") && (all || args.positional.size() != 1 || args.options.contains("dir"))) {
        Fail(output, "-o FILE takes exactly one NAME and no --dir");
        return false;
    }
    if (args.options.contains("output"))
        plan.file = OptionText(args, "output");
    plan.dir = args.options.contains("dir") ? fs::path(OptionText(args, "dir")) : fs::path(".");
    if (!plan.file && !IsFolder(plan.dir)) {
        Fail(output, "'" + plan.dir.string() + "' is not a folder");
        return false;
    }
    plan.names = args.positional;
    return true;
}

// --all: the names of every set stored.
int AllNames(const palm::SetStore& store, std::vector<std::string>& names, Output& output)
{
    std::vector<dt_palm_set> sets;
    if (const palm::StoreResult r = store.List(sets); !r.ok())
        return Fail(output, StoreMessage(store, r), StatusOf(r));
    for (const dt_palm_set& s : sets)
        names.push_back(palm::NameOf(s).value_or(""));
    return kOk;
}

// The file of one set: the set's name inside the folder, never a path that
// leaves it; nullopt (after a message) when the name cannot be one.
std::optional<fs::path> ExportTarget(const ExportPlan& plan, const std::string& name, Output& output)
{
    if (plan.file)
        return plan.file;
    const auto file = palm::PcFileName(name);
    if (!file) {
        Report(output, "the set '" + name + "' cannot be a file name inside the folder ('/', '.' or '..'); "
                       "export it alone with -o FILE", kBadInput);
        return std::nullopt;
    }
    return plan.dir / *file;
}

int ExportSet(const palm::SetStore& store, const ExportPlan& plan, const std::string& name, bool force,
              Output& output)
{
    dt_palm_set set;
    if (const palm::StoreResult r = store.Find(name, set); !r.ok())
        return Report(output, FindMessage(store, name, r), StatusOf(r));
    const auto target = ExportTarget(plan, name, output);
    if (!target)
        return kBadInput;
    std::error_code error;
    if (fs::symlink_status(*target, error).type() != fs::file_type::not_found && !force)
        return Report(output, "'" + target->string() + "' exists (--force replaces it)", kBadInput);
    vlk::dt_parameter block;
    palm::CopySetInto(set, block);
    block.block[vlk::param_byte::kChecksum] = vlk::ParameterChecksum(block);
    if (vlk::WriteParameterFile(*target, block, &error) != vlk::ParameterFileWrite::Ok)
        return Report(output, "cannot write '" + target->string() + "': " + error.message(), kBadInput);
    output.out += target->string() + "\n";
    return kOk;
}

}  // namespace

int PalmFolder(const Arguments& args, Output& output)
{
    const bool unset = args.options.contains("unset");
    if (args.positional.size() > 1 || (unset && !args.positional.empty()))
        return Fail(output, "palm folder takes one PATH or --unset");
    if (unset)
        return StoreFolder({}, output);
    if (args.positional.empty())
        return ShowFolder(output);
    if (args.positional[0].empty())
        return Fail(output, "the handheld's folder cannot be empty (--unset removes the setting)");
    std::error_code error;
    const fs::path folder = fs::absolute(args.positional[0], error).lexically_normal();
    if (error)
        return Fail(output, "cannot make '" + args.positional[0] + "' absolute: " + error.message());
    if (!IsFolder(folder))
        Note(output, folder.string() + " is not there now: no handheld until it is");
    if (const int status = StoreFolder(folder, output); status != kOk)
        return status;
    output.out = folder.string() + "\n";
    return kOk;
}

int PalmList(const Arguments& args, Output& output)
{
    if (!args.positional.empty())
        return Fail(output, "palm list takes no arguments");
    const auto store = OpenStore(output);
    if (!store)
        return kDeviceFailed;
    std::vector<dt_palm_set> sets;
    if (const palm::StoreResult r = store->List(sets); !r.ok())
        return Fail(output, StoreMessage(*store, r), StatusOf(r));
    for (const dt_palm_set& s : sets)
        output.out += palm::NameOf(s).value_or("") + "\n";
    return kOk;
}

int PalmShow(const Arguments& args, Output& output)
{
    if (args.positional.size() != 1)
        return Fail(output, "palm show needs one NAME");
    const auto store = OpenStore(output);
    if (!store)
        return kDeviceFailed;
    dt_palm_set set;
    if (const palm::StoreResult r = store->Find(args.positional[0], set); !r.ok())
        return Fail(output, FindMessage(*store, args.positional[0], r), StatusOf(r));
    vlk::dt_parameter block;
    palm::CopySetInto(set, block);
    if (!HardwareOption(args, block.hardware_type, output) || !RangeOption(args, block.range_type, output))
        return kBadInput;
    output.out = ParameterTable(block, FormatOption(args));
    return kOk;
}

int PalmImport(const Arguments& args, Output& output)
{
    std::vector<PcSet> pc_sets;
    if (!ReadPcSets(args, pc_sets, output))
        return kBadInput;
    auto store = OpenStore(output);
    if (!store)
        return kDeviceFailed;
    int status = kOk;
    for (const PcSet& pc : pc_sets) {
        const int one = ImportSet(*store, pc, args.options.contains("force"), output);
        if (one == kDeviceFailed)
            return one;
        status = std::max(status, one);
    }
    return status;
}

int PalmExport(const Arguments& args, Output& output)
{
    ExportPlan plan;
    if (!PlanExport(args, plan, output))
        return kBadInput;
    const auto store = OpenStore(output);
    if (!store)
        return kDeviceFailed;
    if (args.options.contains("all")) {
        if (const int status = AllNames(*store, plan.names, output); status != kOk)
            return status;
    }
    int status = kOk;
    for (const std::string& name : plan.names) {
        const int one = ExportSet(*store, plan, name, args.options.contains("force"), output);
        if (one == kDeviceFailed)
            return one;
        status = std::max(status, one);
    }
    return status;
}

}  // namespace zekctl
