#include "docs/zek_doc.h"

#include "lang/zek_texts.h"

namespace zek {
namespace {

constexpr std::uint32_t kParameterTitle = 1456;
constexpr std::uint32_t kTripValuesTitle = 1476;
constexpr std::uint32_t kNewSetTitle = 1479;

QString Text(std::uint32_t id)
{
    return QString::fromStdString(vlk::ZekResources().String(id));
}

}  // namespace

CZEKDoc::CZEKDoc(DocKind kind, CProgramState& state) : CDocument(static_cast<int>(kind)), state_(state) {}

void CZEKDocParameter::OnNewDocument()
{
    SetTitle(Text(kParameterTitle));
    SetSetName(title());
}

void CZEKDocAusloesewerte::OnNewDocument()
{
    SetTitle(Text(kTripValuesTitle));
    SetSetName(title());
}

void CZEKDocPCParameter::OnNewDocument()
{
    SetTitle(state_.current_pc_path.isEmpty() ? Text(kNewSetTitle) : state_.current_pc_path);
    SetSetName(title());
}

void CZEKDocPalmParameter::OnNewDocument()
{
    SetTitle(state_.current_palm_set_name.isEmpty() ? Text(kNewSetTitle) : state_.current_palm_set_name);
    SetSetName(state_.current_palm_set_name);
}

}  // namespace zek
