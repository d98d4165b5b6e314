/*
 * Hands a record to the recorder that the settings choose and turns a delay or loss into a note.
 * It returns no status, so the command's own result stands.
 */
#include "recording.h"

#include "records/recorder.h"
#include "support.h"

namespace zekctl {

bool Recording(const Arguments& args)
{
    return !args.options.contains("no-record");
}

void KeepRecord(const Arguments& args, const records::Record& record, Output& output)
{
    // Tested before the recorder is made, so --no-record does not touch the store or the spool.
    if (!Recording(args))
        return;
    const auto recorder = records::Recorder::FromSettings();
    const records::KeepOutcome outcome = recorder->Keep(record);
    switch (outcome.kept) {
    case records::KeepOutcome::Kept::Stored:
        return;
    case records::KeepOutcome::Kept::Spooled:
        Note(output, "the settings record waits to be stored (" + std::to_string(outcome.pending) +
                         " pending): " + outcome.reason);
        return;
    case records::KeepOutcome::Kept::Lost:
        Note(output, "the settings record could not be kept: " + outcome.reason);
        return;
    }
}

}  // namespace zekctl
