/*
 * Ties a document to the parameter set stored under its name on the palm. OnNewDocument fixes the
 * name; GetParameters and SaveParameters both pass it through palm_names.Stored before handing it
 * to state_.palm, so the name must be set first.
 */
#include "documents/zek_doc_palm_parameter.h"

#include "commands/command_ids.h"
#include "device/palm_client.h"
#include "documents/document_host.h"
#include "documents/texts.h"

namespace zek {
namespace {

constexpr std::uint32_t kPalmSaveFailed = 57366;

}  // namespace

void CZEKDocPalmParameter::OnNewDocument()
{
    SetTitle(state_.current_palm_set_name.isEmpty() ? Text(kNewSetTitle) : state_.current_palm_set_name);
    SetSetName(state_.current_palm_set_name);
}

std::span<const CCommandRow<CZEKDocPalmParameter>> CZEKDocPalmParameter::Rows()
{
    static const CCommandRow<CZEKDocPalmParameter> rows[] = {
        {cmd::kPalmSave, &CZEKDocPalmParameter::OnSave, &CZEKDocPalmParameter::IsChanged},
    };
    return rows;
}

vlk::dt_parameter* CZEKDocPalmParameter::GetParameters()
{
    if (!state_.palm || !state_.palm->ReadSet(state_.palm_names.Stored(set_name()), parameters_))
        return Fetched(false);
    // The range type in use replaces whatever the read left in the block.
    parameters_.range_type = state_.range_type;
    return Fetched(true);
}

bool CZEKDocPalmParameter::SaveParameters()
{
    if (state_.palm && state_.palm->SaveSet(state_.palm_names.Stored(set_name()), parameters_))
        return true;
    // Reached without a palm as well as after a failed save.
    host().ShowMessage({kPalmSaveFailed, Text(kPalmSaveFailed), {}});
    return false;
}

}  // namespace zek
