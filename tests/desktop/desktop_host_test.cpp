#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <vector>

#include "platform/desktop/DesktopHost.h"

namespace {

// A chain of interfaces as getifaddrs gives them.
struct Interfaces {
  struct Entry {
    unsigned flags;
    int family;  // 0: no address
  };
  explicit Interfaces(const std::vector<Entry>& entries) : m_items(entries.size()), m_addrs(entries.size()) {
    for (size_t i = 0; i < entries.size(); ++i) {
      std::memset(&m_items[i], 0, sizeof(ifaddrs));
      m_items[i].ifa_flags = entries[i].flags;
      m_addrs[i].ss_family = static_cast<sa_family_t>(entries[i].family);
      m_items[i].ifa_addr = entries[i].family ? reinterpret_cast<sockaddr*>(&m_addrs[i]) : nullptr;
      m_items[i].ifa_next = i + 1 < entries.size() ? &m_items[i + 1] : nullptr;
    }
  }
  const ifaddrs* head() const { return m_items.empty() ? nullptr : &m_items[0]; }
  std::vector<ifaddrs> m_items;
  std::vector<sockaddr_storage> m_addrs;
};

TEST(DesktopHostNetwork, AnyLiveInterfaceButLoopbackCounts) {
  const unsigned live = IFF_UP | IFF_RUNNING;
  struct Case {
    const char* name;
    std::vector<Interfaces::Entry> entries;
    bool expected;
  } cases[] = {
      {"nothing", {}, false},
      {"loopback only", {{live | IFF_LOOPBACK, AF_INET}, {live | IFF_LOOPBACK, AF_INET6}}, false},
      {"wired IPv4", {{live | IFF_LOOPBACK, AF_INET}, {live, AF_INET}}, true},
      {"IPv6 only", {{live, AF_INET6}}, true},
      {"cable out", {{IFF_UP, AF_INET}}, false},
      {"interface down", {{IFF_RUNNING, AF_INET}}, false},
      {"no address", {{live, 0}}, false},
      {"link-layer entry only", {{live, AF_PACKET}}, false},
  };
  for (const Case& c : cases) {
    Interfaces list(c.entries);
    EXPECT_EQ(DesktopHost::hasNetwork(list.head()), c.expected) << c.name;
  }
}

}  // namespace
