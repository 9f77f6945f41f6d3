// The names tests parameterised over the remote layer's two transports give
// their cases ("Tcp", "Http").
#pragma once

#include "platform/remote/RemoteConnection.h"

#include <gtest/gtest.h>
#include <string>

namespace testsupport {

inline std::string TransportName(const ::testing::TestParamInfo<remote::Transport> &info)
{
    return info.param == remote::Transport::Tcp ? "Tcp" : "Http";
}

} // namespace testsupport
