#include "gp/string/UUID.h"

#include "gp/string/StringUtil.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <algorithm>

namespace ZV::GP {

void UUID::generateRandom()
{
    // Boost's generator reads the system's random source and sets the version (4) and variant
    // bits of RFC 4122 sections 4.1.1 and 4.1.3; when it throws, the value stays as it was.
    const boost::uuids::uuid id = boost::uuids::random_generator()();
    std::copy(id.begin(), id.end(), m_bytes.begin());
}

std::string UUID::toString() const
{
    boost::uuids::uuid id;
    std::copy(m_bytes.begin(), m_bytes.end(), id.begin());
    return StringUtil::fromAscii(boost::uuids::to_string(id));
}

} // namespace ZV::GP
