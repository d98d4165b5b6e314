#include "relay/relay_link.h"

#include <QThread>

#include "device/relay_record.h"
#include "lang/zek_texts.h"
#include "records/recorder.h"
#include "rpc_basis/rpc_result.h"

namespace zek {
namespace {

QString Step(std::uint32_t id, const std::string& argument = {})
{
    return QString::fromStdString(argument.empty() ? vlk::ZekResources().String(id)
                                                   : vlk::ZekResources().FormatString(id, {argument}));
}

constexpr std::uint32_t kWriteFailedText = 1453;
constexpr std::uint32_t kChecksumWrongText = 1454;

// The record of a write with the block as found (read first when this
// connection has read none) and the block as sent, with its fresh checksum.
records::Record WriteRecord(CDeviceClient& device, std::optional<records::Block>& last_read,
                            const vlk::dt_parameter& block)
{
    if (!last_read) {
        vlk::dt_parameter found;
        if (device.ReadBlock(found) == ReadBlockResult::Ok)
            last_read = RecordBlock(found);
    }
    records::Record record = RelayRecord(device, records::Operation::Write);
    record.as_found = last_read;
    vlk::dt_parameter sent = block;
    sent.block[vlk::param_byte::kChecksum] = vlk::ParameterChecksum(sent);
    record.written = RecordBlock(sent);
    return record;
}

void SetWriteResult(records::Record& record, WriteOutcome outcome, std::uint32_t device_result)
{
    switch (outcome) {
    case WriteOutcome::Written:
        record.result = records::Result::Ok;
        return;
    case WriteOutcome::Failed:
        record.result = records::Result::Failed;
        record.message = vlk::ZekResources().String(kWriteFailedText) + " (" + rpc::RpcResultText(device_result) + ")";
        return;
    case WriteOutcome::ReadBackDiffers:
        record.result = records::Result::ReadBackDiffers;
        record.message = vlk::ZekResources().String(vlk::zek_text::kReadBackDiffers);
        return;
    }
}

}  // namespace

CRelayLink::CRelayLink(QObject* parent)
    : QObject(parent), thread_(new QThread(this)), worker_(new QObject), state_(std::make_shared<CWorkerState>()),
      records_(std::make_unique<records::RecordsWorker>())
{
    thread_->setObjectName("relay");
    worker_->moveToThread(thread_);
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
}

CRelayLink::~CRelayLink()
{
    QMetaObject::invokeMethod(worker_, [state = state_] { state->device.reset(); }, Qt::QueuedConnection);
    thread_->quit();
    thread_->wait();
    records_.reset();  // the records taken so far are kept first
}

void CRelayLink::Keep(records::Record record)
{
    records_->Post([this, record = std::move(record)](records::Recorder& recorder) {
        const records::KeepOutcome outcome = recorder.Keep(record);
        const QString reason = QString::fromStdString(outcome.reason);
        const bool lost = outcome.kept == records::KeepOutcome::Kept::Lost;
        const bool tell = outcome.tell;
        Deliver([this, reason, lost, tell] {
            if (tell)
                emit RecordsPending(reason, lost);
            if (!lost)
                emit RecordKept();
        });
    });
}

CDeviceClient::MessageSink CRelayLink::WorkerSink()
{
    return [this](const std::string& text) {
        const QString message = QString::fromStdString(text);
        Deliver([this, message] { emit Message(message); });
    };
}

void CRelayLink::Deliver(std::function<void()> result)
{
    QMetaObject::invokeMethod(this, std::move(result), Qt::QueuedConnection);
}

void CRelayLink::Run(const QString& step, Job job)
{
    if (++pending_ == 1)
        emit BusyChanged(true);
    emit Progress(step);
    QMetaObject::invokeMethod(
        worker_,
        [this, state = state_, job = std::move(job)] {
            job(*state);
            Deliver([this] { Finished(); });
        },
        Qt::QueuedConnection);
}

void CRelayLink::Finished()
{
    if (--pending_ == 0) {
        emit Progress({});
        emit BusyChanged(false);
    }
}

void CRelayLink::Connect()
{
    Run(Step(vlk::zek_text::kStepConnecting, kCallwire8Library), [this](CWorkerState& state) {
        ConnectObserver observer;
        observer.testing = [this](const CDeviceClient& device) {
            const QString step = Step(vlk::zek_text::kStepConnecting, device.library_file());
            Deliver([this, step] { emit Progress(step); });
        };
        state.device = ConnectDevice(WorkerSink(), observer);
        state.last_read.reset();
        const std::int32_t hardware_type = state.device ? state.device->GetHardwareType() : 0;
        const bool connected = state.device != nullptr;
        Deliver([this, connected, hardware_type] {
            connected_ = connected;
            emit ConnectFinished(connected, hardware_type);
        });
    });
}

void CRelayLink::Disconnect()
{
    connected_ = false;
    Run({}, [](CWorkerState& state) {
        state.device.reset();
        state.last_read.reset();
    });
}

void CRelayLink::ReadParameters()
{
    Run(Step(vlk::zek_text::kStepReading), [this](CWorkerState& state) {
        vlk::dt_parameter block;
        const ReadBlockResult result =
            state.device ? state.device->ReadParameters(block) : ReadBlockResult::NoClient;
        KeepRead(state, result, block);
        Deliver([this, result, block] { emit ParametersRead(result, block); });
    });
}

void CRelayLink::ReadBlock()
{
    Run(Step(vlk::zek_text::kStepReading), [this](CWorkerState& state) {
        vlk::dt_parameter block;
        const ReadBlockResult result = state.device ? state.device->ReadBlock(block) : ReadBlockResult::NoClient;
        KeepRead(state, result, block);
        Deliver([this, result, block] { emit BlockRead(result, block); });
    });
}

void CRelayLink::WriteParameters(const vlk::dt_parameter& block)
{
    Run(Step(vlk::zek_text::kStepWriting), [this, block](CWorkerState& state) {
        WriteOutcome outcome = WriteOutcome::Failed;
        std::optional<records::Record> record;
        if (state.device)
            record = WriteRecord(*state.device, state.last_read, block);
        if (state.device && state.device->WriteParameters(block)) {
            vlk::dt_parameter sent = block;
            sent.block[vlk::param_byte::kChecksum] = vlk::ParameterChecksum(sent);
            vlk::dt_parameter back;
            const bool read_back = state.device->ReadBlock(back) == ReadBlockResult::Ok;
            const bool same = read_back && back.block == sent.block;
            outcome = same ? WriteOutcome::Written : WriteOutcome::ReadBackDiffers;
            if (read_back)
                state.last_read = record->as_left = RecordBlock(back);
        }
        if (record) {
            SetWriteResult(*record, outcome, state.device->last_result());
            Keep(std::move(*record));
        }
        Deliver([this, outcome] { emit ParametersWritten(outcome); });
    });
}

void CRelayLink::ReadTripValues()
{
    Run(Step(vlk::zek_text::kStepReadingTripValues), [this](CWorkerState& state) {
        std::uint8_t record[10] = {};
        const bool read = state.device && state.device->ReadTripValues(record);
        const std::int32_t hardware_type = read ? state.device->GetHardwareType() : 0;
        std::array<std::uint8_t, 10> values;
        std::copy(std::begin(record), std::end(record), values.begin());
        if (state.device) {
            records::Record kept = RelayRecord(*state.device, records::Operation::TripValues);
            kept.result = read ? records::Result::Ok : records::Result::Failed;
            if (read)
                kept.trip_values.assign(values.begin(), values.end());
            Keep(std::move(kept));
        }
        Deliver([this, read, values, hardware_type] { emit TripValuesRead(read, values, hardware_type); });
    });
}

void CRelayLink::RecordFileOperation(records::Operation operation, const vlk::dt_parameter& block, const QString& file)
{
    Run({}, [this, operation, block, file = file.toStdString()](CWorkerState& state) {
        if (!state.device)
            return;
        records::Record record = RelayRecord(*state.device, operation);
        record.file = file;
        record.as_found = RecordBlock(block);
        Keep(std::move(record));
    });
}

void CRelayLink::KeepRead(CWorkerState& state, ReadBlockResult result, const vlk::dt_parameter& block)
{
    if (!state.device)
        return;
    records::Record record = RelayRecord(*state.device, records::Operation::Read);
    record.result = result == ReadBlockResult::Ok ? records::Result::Ok : records::Result::Failed;
    if (result == ReadBlockResult::Ok) {
        record.as_found = RecordBlock(block);
        state.last_read = record.as_found;
    } else {
        record.message = result == ReadBlockResult::ChecksumWrong
                             ? vlk::ZekResources().String(kChecksumWrongText)
                             : rpc::RpcResultText(state.device->last_result());
    }
    Keep(std::move(record));
}

}  // namespace zek
