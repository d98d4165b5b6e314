#pragma once
// Commands of the main program are numbers, as in its resources. A command
// target (a view, a document, the set and handheld commands, the main
// frame, the application) answers for the commands it handles with a table
// of rows: the command, its handler, and the rules that enable and check
// it. The frame routes a command to the first target on its route that has
// a row for it (active view, its document, frame, set commands, handheld
// commands, application); a command that no target handles is disabled.
// GUI thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace zek {

using CommandId = std::uint32_t;

struct CCommandState {
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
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

// A target answers from the table it hands over in its constructor
// (AnswerFrom); one without a table has no row for any command. A target
// with rules of its own overrides both answers.
class CCommandTarget {
public:
    CCommandTarget() = default;
    CCommandTarget(const CCommandTarget&) = delete;
    CCommandTarget& operator=(const CCommandTarget&) = delete;
    virtual ~CCommandTarget() = default;

    // False when this target has no row for the command.
    virtual bool RunCommand(CommandId id) { return run_ && run_(id); }
    // Empty when this target has no row for the command.
    virtual std::optional<CCommandState> CommandState(CommandId id) const
    {
        return state_ ? state_(id) : std::nullopt;
    }

protected:
    // target is this object as its own class, which rows belong to.
    template <typename Target>
    void AnswerFrom(Target& target, std::span<const CCommandRow<Target>> rows)
    {
        run_ = [&target, rows](CommandId id) { return CCommandRows<Target>(rows).Run(target, id); };
        state_ = [&target, rows](CommandId id) { return CCommandRows<Target>(rows).State(target, id); };
    }

private:
    std::function<bool(CommandId)> run_;
    std::function<std::optional<CCommandState>(CommandId)> state_;
};

}  // namespace zek
