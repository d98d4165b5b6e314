/*
 * Collects the marked sets one after another and prints them together. Start queues the items and
 * calls Next, which fetches until the queue is empty or a relay read is under way. PC and handheld
 * sets are read at once, while a relay read answers later by a signal whose slot stores the result
 * and calls Next again. After printing, the object deletes itself.
 */
#include "app/marked_print.h"

#include <QStandardItem>
#include <QWidget>

#include "app/workspace_bar.h"
#include "device/device_client.h"
#include "device/palm_client.h"
#include "documents/program_state.h"
#include "documents/texts.h"
#include "lang/zek_texts.h"
#include "model/parameter_file.h"
#include "relay/relay_link.h"
#include "ui/message_box.h"

namespace zek {

void CMarkedPrint::Start(CProgramState& state, const std::vector<QStandardItem*>& items, QWidget* window)
{
    std::deque<CItem> queue;
    // Kind and name are copied, because the tree's items may be gone by the time a relay answer
    // arrives.
    for (const QStandardItem* item : items)
        queue.push_back({static_cast<int>(DataOf(*item)), item->text()});
    (new CMarkedPrint(state, std::move(queue), window))->Next();
}

CMarkedPrint::CMarkedPrint(CProgramState& state, std::deque<CItem> items, QWidget* window)
    : QObject(window), state_(state), window_(window), items_(std::move(items))
{
    // Without a relay there is no signal to wait for; PC and handheld sets are still fetched.
    if (!state_.relay)
        return;
    connect(state_.relay, &CRelayLink::BlockRead, this, [this](ReadBlockResult result, const vlk::dt_parameter& block) {
        // The link's signal is not tied to one caller, so a block that arrives while none is
        // awaited here is ignored.
        if (waiting_data_ != static_cast<int>(ItemData::RelayParameters))
            return;
        // A set that fails is left out and the queue goes on; here a wrong checksum is also
        // reported.
        if (result == ReadBlockResult::Ok)
            sets_.push_back({waiting_for_.toStdString(), block});
        else if (result == ReadBlockResult::ChecksumWrong)
            vlk::ShowMessage(window_, {kChecksumWrongText, Text(kChecksumWrongText), {}});
        Next();
    });
    connect(state_.relay, &CRelayLink::TripValuesRead, this,
            [this](bool read, const std::array<std::uint8_t, 10>& record, std::int32_t hardware_type) {
                if (waiting_data_ != static_cast<int>(ItemData::RelayTripValues))
                    return;
                if (read)
                    sets_.push_back({waiting_for_.toStdString(), std::nullopt, record, hardware_type,
                                     state_.trip_range_type});
                Next();
            });
}

void CMarkedPrint::Next()
{
    waiting_for_.clear();
    waiting_data_ = -1;
    // A non-empty waiting_for_ is the sign of a pending relay read. With a PC set, a relay set and
    // another PC set queued, the first call reads one and asks the relay; the answer's call reads
    // the third and prints.
    while (!items_.empty() && waiting_for_.isEmpty()) {
        const CItem item = items_.front();
        items_.pop_front();
        Fetch(item);
    }
    if (!waiting_for_.isEmpty())
        return;
    Print(MarkedSetsToPrint(sets_), window_);
    // Deferred, because Next may be running inside one of this object's own slots.
    deleteLater();
}

void CMarkedPrint::Fetch(const CItem& item)
{
    vlk::dt_parameter block;
    switch (static_cast<ItemData>(item.data)) {
    case ItemData::PcSet:
        if (vlk::ReadParameterFile(item.name.toStdString(), block) == vlk::ParameterFileRead::Ok)
            sets_.push_back({item.name.toStdString(), block});
        return;
    case ItemData::PalmSet:
        if (state_.palm && state_.palm->ReadSet(item.name.toStdString(), block))
            sets_.push_back({item.name.toStdString(), block});
        return;
    case ItemData::RelayParameters:
        if (state_.relay && state_.relay->connected()) {
            // The name and kind are noted before the request, so that the slot recognises the
            // answer.
            waiting_for_ = item.name;
            waiting_data_ = item.data;
            state_.relay->ReadBlock();
        }
        return;
    case ItemData::RelayTripValues:
        if (state_.relay && state_.relay->connected()) {
            waiting_for_ = item.name;
            waiting_data_ = item.data;
            state_.relay->ReadTripValues();
        }
        return;
    default:
        return;
    }
}

}  // namespace zek
