#pragma once
// Commands of the main program are numbers, as in its resources. A command
// target (a view, a document, the main frame, the application) answers for
// the commands it handles with a table of rows: the command, its handler,
// and the rules that enable and check it. The frame routes a command to the
// first target on its route that has a row for it (active view, its
// document, frame, application); a command that no target handles is
// disabled. GUI thread only.

#include <cstdint>
#include <optional>
#include <span>

namespace zek {

using CommandId = std::uint32_t;

struct CCommandState {
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
};

class CCommandTarget {
public:
    virtual ~CCommandTarget() = default;
    // False when this target has no row for the command.
    virtual bool RunCommand(CommandId id) = 0;
    // Empty when this target has no row for the command.
    virtual std::optional<CCommandState> CommandState(CommandId id) const = 0;
};

// One row of a target's table. enabled and checked may be null: always
// enabled, not checkable.
template <typename Target>
struct CCommandRow {
    CommandId id;
    void (Target::*run)();
    bool (Target::*enabled)() const = nullptr;
    bool (Target::*checked)() const = nullptr;
};

// Answers for a target from its table.
template <typename Target>
class CCommandRows {
public:
    explicit CCommandRows(std::span<const CCommandRow<Target>> rows) : rows_(rows) {}

    bool Run(Target& target, CommandId id) const
    {
        const CCommandRow<Target>* row = Find(id);
        if (!row)
            return false;
        (target.*row->run)();
        return true;
    }

    std::optional<CCommandState> State(const Target& target, CommandId id) const
    {
        const CCommandRow<Target>* row = Find(id);
        if (!row)
            return std::nullopt;
        CCommandState state;
        state.enabled = !row->enabled || (target.*row->enabled)();
        state.checkable = row->checked != nullptr;
        state.checked = row->checked && (target.*row->checked)();
        return state;
    }

private:
    const CCommandRow<Target>* Find(CommandId id) const
    {
        for (const auto& row : rows_)
            if (row.id == id)
                return &row;
        return nullptr;
    }

    std::span<const CCommandRow<Target>> rows_;
};

}  // namespace zek
