#pragma once
// The settings records of the relay commands, as the main program keeps
// them: one record a relay operation in the store the settings name, unless
// --no-record is given.

#include "commands.h"
#include "records/record.h"

namespace zekctl {

// False when --no-record was given.
bool Recording(const Arguments& args);

// Keeps the record (when Recording); a record that has to wait in the spool,
// or that is lost, is told with its reason. Never changes the command's status.
void KeepRecord(const Arguments& args, const records::Record& record, Output& output);

}  // namespace zekctl
