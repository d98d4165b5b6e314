#include "relay/relay_link.h"

#include <QThread>

#include "lang/zek_texts.h"
#include "rpc_basis/rpc_result.h"

namespace zek {
namespace {

QString Step(std::uint32_t id, const std::string& argument = {})
{
    return QString::fromStdString(argument.empty() ? vlk::ZekResources().String(id)
                                                   : vlk::ZekResources().FormatString(id, {argument}));
}

}  // namespace

CRelayLink::CRelayLink(QObject* parent)
    : QObject(parent), thread_(new QThread(this)), worker_(new QObject), state_(std::make_shared<CWorkerState>())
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
        std::uint32_t last_code = rpc::kRpcLinkNotActive;  // of the last test: why neither library passed
        observer.tested = [&last_code](const CDeviceClient& device, bool) {
            last_code = device.HasClient() ? device.last_result() : rpc::kRpcLinkNotActive;
        };
        state.device = ConnectDevice(WorkerSink(), observer);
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
    Run({}, [](CWorkerState& state) { state.device.reset(); });
}

void CRelayLink::ReadParameters()
{
    Run(Step(vlk::zek_text::kStepReading), [this](CWorkerState& state) {
        ReadReport report;
        if (state.device)
            report = ReadParametersReport(*state.device);
        else
            report.fault = DiagnoseFault(report.code = rpc::kRpcLinkNotActive);
        Deliver([this, report] { emit ParametersRead(report); });
    });
}

void CRelayLink::ReadBlock()
{
    Run(Step(vlk::zek_text::kStepReading), [this](CWorkerState& state) {
        vlk::dt_parameter block;
        const ReadBlockResult result = state.device ? state.device->ReadBlock(block) : ReadBlockResult::NoClient;
        Deliver([this, result, block] { emit BlockRead(result, block); });
    });
}

void CRelayLink::WriteParameters(const vlk::dt_parameter& block, const std::optional<vlk::dt_parameter>& previous)
{
    Run(Step(vlk::zek_text::kStepWriting), [this, block, previous](CWorkerState& state) {
        const WriteReport report = WriteAndReadBack(state.device.get(), block, previous);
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
        Deliver([this, read, values, hardware_type] { emit TripValuesRead(read, values, hardware_type); });
    });
}

}  // namespace zek
