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

// The write's result as the record keeps it: written when the relay took
// the set and holds it; a write that failed stays failed, with its cause and
// what the read-back found.
void SetWriteResult(records::Record& record, const CWriteReport& report)
{
    if (report.read_back.result == ReadBlockResult::Ok)
        record.as_left = RecordBlock(report.read_back.block);
    if (!report.taken) {
        record.result = records::Result::Failed;
        record.message = vlk::ZekResources().String(kWriteFailedText) + " (" + rpc::RpcResultText(report.code) + ")";
        if (report.holds == RelayHolds::Sent)
            record.message += "; " + vlk::ZekResources().String(vlk::zek_text::kRelayHoldsNewSet);
        return;
    }
    if (report.holds == RelayHolds::Sent) {
        record.result = records::Result::Ok;
        return;
    }
    record.result = records::Result::ReadBackDiffers;
    record.message = report.holds == RelayHolds::Unknown
                         ? vlk::ZekResources().FormatString(vlk::zek_text::kWrittenReadBackFailed,
                                                            {FaultText(report.read_back.fault, report.read_back.code)})
                         : vlk::ZekResources().String(vlk::zek_text::kReadBackDiffers);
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
    // With this as the context object, Qt discards results still queued when the link is
    // destroyed.
    QMetaObject::invokeMethod(this, std::move(result), Qt::QueuedConnection);
}

void CRelayLink::Run(const QString& step, Job job)
{
    // Signals the change from idle to busy, not each job: two calls in a row take pending_ 0, 1, 2
    // and back, with one BusyChanged(true) and one BusyChanged(false).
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
        CConnectObserver observer;
        observer.testing = [this](const CDeviceClient& device) {
            const QString step = Step(vlk::zek_text::kStepConnecting, device.library_file());
            Deliver([this, step] { emit Progress(step); });
        };
        std::uint32_t last_code = rpc::kRpcLinkNotActive;  // of the last test: why neither library passed
        observer.tested = [&last_code](const CDeviceClient& device, bool) {
            last_code = device.HasClient() ? device.last_result() : rpc::kRpcLinkNotActive;
        };
        state.device = ConnectDevice(WorkerSink(), observer);
        state.last_read.reset();
        const std::int32_t hardware_type = state.device ? state.device->GetHardwareType() : 0;
        const bool connected = state.device != nullptr;
        const QString library = connected ? QString::fromStdString(state.device->library_file()) : QString();
        const QString cause =
            connected ? QString() : QString::fromStdString(FaultText(DiagnoseFault(last_code), last_code));
        Deliver([this, connected, hardware_type, library, cause] {
            connected_ = connected;
            hardware_type_ = hardware_type;
            library_ = library;
            emit ConnectFinished(connected, hardware_type, cause);
        });
    });
}

void CRelayLink::Disconnect()
{
    connected_ = false;
    hardware_type_ = 0;
    library_.clear();
    Run({}, [](CWorkerState& state) {
        state.device.reset();
        state.last_read.reset();
    });
}

void CRelayLink::ReadParameters()
{
    Run(Step(vlk::zek_text::kStepReading), [this](CWorkerState& state) {
        CReadReport report;
        if (state.device)
            report = ReadParametersReport(*state.device);
        else
            report.fault = DiagnoseFault(report.code = rpc::kRpcLinkNotActive);
        KeepRead(state, report.result, report.block);
        Deliver([this, report] { emit ParametersRead(report); });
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

void CRelayLink::WriteParameters(const vlk::dt_parameter& block, const std::optional<vlk::dt_parameter>& previous)
{
    Run(Step(vlk::zek_text::kStepWriting), [this, block, previous](CWorkerState& state) {
        std::optional<records::Record> record;
        if (state.device)
            record = WriteRecord(*state.device, state.last_read, block);
        const CWriteReport report = WriteAndReadBack(state.device.get(), block, previous);
        if (report.read_back.result == ReadBlockResult::Ok)
            state.last_read = RecordBlock(report.read_back.block);
        if (record) {
            SetWriteResult(*record, report);
            Keep(std::move(*record));
        }
        Deliver([this, report] { emit ParametersWritten(report); });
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
