/*
 * Holds the last trip record read from the relay, together with the range type its currents are
 * scaled with. Refresh only starts a read; the result comes back through the link's TripValuesRead
 * signal to OnTripValuesRead, which updates the fields and then tells this document's views and
 * those of other documents.
 */
#include "documents/zek_doc_ausloesewerte.h"

#include "commands/command_ids.h"
#include "documents/texts.h"
#include "relay/relay_link.h"

namespace zek {

CZEKDocAusloesewerte::CZEKDocAusloesewerte(CProgramState& state)
    : CZEKDoc(DocKind::TripValues, SetPlace::Relay, state)
{
    AnswerFrom(*this, Rows());
    state_.trip_document = this;
    if (state_.relay)
        connect(state_.relay, &CRelayLink::TripValuesRead, this, &CZEKDocAusloesewerte::OnTripValuesRead);
}

CZEKDocAusloesewerte::~CZEKDocAusloesewerte()
{
    // A newer document may have taken the pointer over, and then it must stay. It is cleared
    // before the signal, so that listeners no longer find this document.
    if (state_.trip_document == this) {
        state_.trip_document = nullptr;
        emit state_.events.TripValuesChanged();
    }
}

void CZEKDocAusloesewerte::OnNewDocument()
{
    SetTitle(Text(kTripValuesTitle));
    SetSetName(title());
}

void CZEKDocAusloesewerte::Refresh()
{
    if (state_.relay)
        state_.relay->ReadTripValues();
}

bool CZEKDocAusloesewerte::CanRead() const
{
    return state_.relay && state_.relay->connected() && !state_.relay->busy();
}

std::span<const CCommandRow<CZEKDocAusloesewerte>> CZEKDocAusloesewerte::Rows()
{
    static const CCommandRow<CZEKDocAusloesewerte> rows[] = {
        {cmd::kRefresh, &CZEKDocAusloesewerte::Refresh, &CZEKDocAusloesewerte::CanRead},
    };
    return rows;
}

// A failed read keeps what is shown, unless it was scaled with another
// range type than the one now in force: currents on the wrong scale go.
void CZEKDocAusloesewerte::OnTripValuesRead(bool read, const std::array<std::uint8_t, 10>& record,
                                            std::int32_t hardware_type)
{
    if (read) {
        record_ = record;
        hardware_type_ = hardware_type;
        has_values_ = true;
        values_dropped_ = false;
    } else if (range_type_ != state_.trip_range_type) {
        // Taken before has_values_ is cleared, so only values that were really shown count as
        // dropped. With values scaled by 7 and type 5 now in force, a failed read drops them; a
        // second failure under 5 changes neither flag.
        values_dropped_ = has_values_;
        has_values_ = false;
    }
    range_type_ = state_.trip_range_type;
    emit ViewUpdateNeeded();
    emit state_.events.TripValuesChanged();
}

}  // namespace zek
