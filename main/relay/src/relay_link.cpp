/*
 * Runs device operations as jobs on the event loop of a worker thread and brings their outcomes
 * back as signals. Each public operation hands Run a lambda; Run counts it in pending_ and posts
 * it to worker_, and the lambda posts its result through Deliver. Run's wrapper then posts
 * Finished, so a result signal arrives before the busy state it belongs to can end. Operations may
 * be called while others wait: they queue in call order.
 */
#include "relay/relay_link.h"

#include <QThread>

#include "lang/zek_texts.h"

namespace zek {
namespace {

QString Step(std::uint32_t id, const std::string& argument = {})
{
    return QString::fromStdString(argument.empty() ? vlk::ZekResources().String(id)
                                                   : vlk::ZekResources().FormatString(id, {argument}));
}

}  // namespace

// worker_ gets no parent, because Qt refuses to move an object with a parent to another thread;
// the finished signal deletes it instead.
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
    // Takes its place behind the jobs already posted, and must be posted before quit() ends the
    // loop that would run it.
    QMetaObject::invokeMethod(worker_, [state = state_] { state->device.reset(); }, Qt::QueuedConnection);
    thread_->quit();
    // Jobs capture this and call Deliver, so the members must outlive the thread.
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
        ConnectObserver observer;
        // Called during ConnectDevice on the worker, hence the step text is built here and its
        // signal delivered.
        observer.testing = [this](const CDeviceClient& device) {
            const QString step = Step(vlk::zek_text::kStepConnecting, device.library_file());
            Deliver([this, step] { emit Progress(step); });
        };
        state.device = ConnectDevice(WorkerSink(), observer);
        const std::int32_t hardware_type = state.device ? state.device->GetHardwareType() : 0;
        const bool connected = state.device != nullptr;
        Deliver([this, connected, hardware_type] {
            // Set inside the delivered lambda to keep connected_ on the GUI thread.
            connected_ = connected;
            emit ConnectFinished(connected, hardware_type);
        });
    });
}

void CRelayLink::Disconnect()
{
    // Falls at once, while the release waits its turn behind earlier jobs.
    connected_ = false;
    Run({}, [](CWorkerState& state) { state.device.reset(); });
}

void CRelayLink::ReadParameters()
{
    Run(Step(vlk::zek_text::kStepReading), [this](CWorkerState& state) {
        vlk::dt_parameter block;
        // Without a client the signal is still sent, carrying NoClient, so the caller gets an
        // answer.
        const ReadBlockResult result =
            state.device ? state.device->ReadParameters(block) : ReadBlockResult::NoClient;
        Deliver([this, result, block] { emit ParametersRead(result, block); });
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

void CRelayLink::WriteParameters(const vlk::dt_parameter& block)
{
    Run(Step(vlk::zek_text::kStepWriting), [this, block](CWorkerState& state) {
        WriteOutcome outcome = WriteOutcome::Failed;
        if (state.device && state.device->WriteParameters(block)) {
            vlk::dt_parameter sent = block;
            // The caller's block may carry an old checksum; comparing with that would report a
            // difference in this byte after a good write.
            sent.block[vlk::param_byte::kChecksum] = vlk::ParameterChecksum(sent);
            vlk::dt_parameter back;
            // A read-back that fails also gives ReadBackDiffers; Failed means there was no client
            // or the write itself was refused.
            const bool same = state.device->ReadBlock(back) == ReadBlockResult::Ok && back.block == sent.block;
            outcome = same ? WriteOutcome::Written : WriteOutcome::ReadBackDiffers;
        }
        Deliver([this, outcome] { emit ParametersWritten(outcome); });
    });
}

void CRelayLink::ReadTripValues()
{
    Run(Step(vlk::zek_text::kStepReadingTripValues), [this](CWorkerState& state) {
        // Stays all zero when there is no client; receivers go by the read flag.
        std::uint8_t record[10] = {};
        const bool read = state.device && state.device->ReadTripValues(record);
        const std::int32_t hardware_type = read ? state.device->GetHardwareType() : 0;
        std::array<std::uint8_t, 10> values;
        std::copy(std::begin(record), std::end(record), values.begin());
        Deliver([this, read, values, hardware_type] { emit TripValuesRead(read, values, hardware_type); });
    });
}

}  // namespace zek
