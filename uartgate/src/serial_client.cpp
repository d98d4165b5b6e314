/*
 * Searches a client's address pairs, the first member for requests and the second for answers; an
 * empty list matches nothing.
 */
#include "uartgate/serial_client.h"

#include <algorithm>

namespace uartgate {

bool CSerialClient::HasRequestAddress(std::int32_t address) const
{
    return std::any_of(pairs.begin(), pairs.end(), [&](const Pair& p) { return p.first == address; });
}

bool CSerialClient::HasAnswerAddress(std::int32_t address) const
{
    return std::any_of(pairs.begin(), pairs.end(), [&](const Pair& p) { return p.second == address; });
}

}  // namespace uartgate
