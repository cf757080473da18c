#include "gp/string/UUID.h"

#include "gp/string/StringUtil.h"

#include <boost/uuid/detail/random_provider.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <algorithm>

namespace ZV::GP {

void UUID::generateRandom()
{
    Bytes bytes;
    boost::uuids::detail::random_provider().get_random_bytes(bytes.data(), bytes.size());
    bytes[6] = (bytes[6] & 0x0F) | 0x40;  // version 4 (RFC 4122 section 4.1.3)
    bytes[8] = (bytes[8] & 0x3F) | 0x80;  // the RFC 4122 variant (section 4.1.1)
    m_bytes = bytes;
}

std::string UUID::toString() const
{
    boost::uuids::uuid id;
    std::copy(m_bytes.begin(), m_bytes.end(), id.begin());
    return StringUtil::fromAscii(boost::uuids::to_string(id));
}

} // namespace ZV::GP
