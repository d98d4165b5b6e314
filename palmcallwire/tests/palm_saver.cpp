// palm-saver: saves the middle set of saved_palm_sets.h in turn in its two
// versions through the client, in the handheld's folder of the user
// registry, until it is killed. Ends with 1 when a save fails.

#include <cstring>
#include <memory>

#include "palmcallwire/dt_rpc_palm_zek.h"
#include "saved_palm_sets.h"

int main()
{
    const std::unique_ptr<dt_rpc_palm_zek> client(CreateRpcPalmZekClient("Palm", "PALM", 102, 103));
    if (!client)
        return 1;
    const auto versions = saved_palm_sets::Versions();
    // Start from the version that the store holds now.
    char name[kPalmReadNameSize] = {};
    std::memcpy(name, versions[0].name, sizeof versions[0].name);
    dt_palm_set stored;
    const unsigned first = client->ReadSet(0, name, &stored) == 0 ? 0 : 1;
    for (unsigned i = first;; ++i) {
        const dt_palm_set& from = versions[i % 2];
        const dt_palm_set& to = versions[(i + 1) % 2];
        if (client->ReplaceSet(from.name, to) != 0)
            return 1;
    }
}
