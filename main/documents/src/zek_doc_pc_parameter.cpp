#include "documents/zek_doc_pc_parameter.h"

#include "commands/command_ids.h"
#include "documents/document_host.h"
#include "documents/parameter_files.h"
#include "documents/texts.h"
#include "lang/zek_texts.h"

namespace zek {

std::span<const CCommandRow<CZEKDocPCParameter>> CZEKDocPCParameter::Rows()
{
    static const CCommandRow<CZEKDocPCParameter> rows[] = {
        {cmd::kPcSave, &CZEKDocPCParameter::OnSave},
    };
    return rows;
}

bool CZEKDocPCParameter::IsNewSetName(const QString& name)
{
    return name.isEmpty() || name.startsWith(Text(kNewSetTitle));
}

void CZEKDocPCParameter::OnNewDocument()
{
    SetTitle(state_.current_pc_path.isEmpty() ? Text(kNewSetTitle) : state_.current_pc_path);
    SetSetName(title());
}

// A new set starts as the default block of the chosen hardware type; a
// file is read from the path the set is named after.
vlk::dt_parameter* CZEKDocPCParameter::GetParameters()
{
    if (IsNewSetName(set_name())) {
        vlk::SetDefaultParameters(parameters_, state_.current_hardware_type);
        return Fetched(true);
    }
    vlk::dt_parameter read;
    if (!ReadParameterFileFor(host(), set_name(), read))
        return Fetched(false);
    parameters_ = read;
    return Fetched(true);
}

// Offered under its own name, or in the parameter directory when it has no
// file yet; never under the name of another open set.
bool CZEKDocPCParameter::SaveParameters()
{
    const QString initial = IsNewSetName(set_name()) ? InParameterDirectory(host()) : set_name();
    const std::optional<QString> path = ChooseParameterFileToSave(initial);
    if (!path)
        return false;
    if (state_.open_sets.OtherNamed(*path, this)) {
        const QString text = QString::fromStdString(
            vlk::ZekResources().FormatString(vlk::zek_text::kSetNameTaken, {path->toStdString()}));
        host().ShowMessage({vlk::zek_text::kSetNameTaken, text, {}});
        return false;
    }
    if (!WriteParameterFileFor(host(), path->toStdString(), parameters_))
        return false;
    state_.current_pc_path = *path;
    SetTitle(*path);
    SetSetName(*path);
    return true;
}

}  // namespace zek
