#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace tarvik {

class IniFile;

inline constexpr int kDefaultServerPort = 211;

// The addresses of an address list "A/B/": each piece before a "/" in order; text after the last
// "/" is not an address ("A/B" gives only A). Empty pieces stay (as empty addresses).
QStringList parseAddressList(const QString& list);

// The socket port: the integer value of the text, 211 when it is missing or not an integer.
int parseServerPort(const QString& text);
// "LJFS"/"Port" of the configuration file.
int serverPortFromIni(const IniFile& ini);

// True when an address is used as an IP address: it begins with a run of digits and dots that
// holds exactly three dots. Anything else is resolved as a host name.
bool isIpAddressForm(const QString& address);

// One entry of a broker.
struct BrokerEntry {
    QString address;
    int port = kDefaultServerPort;
    bool enabled = true;
    bool failed = false;
};

// The ordered address entries a connection chooses from when it has no address of its own, with
// load balancing (a random choice among the enabled entries not marked failed) or the first such
// entry. A failed entry is skipped until a connection to its address succeeds again.
class ServerBroker {
  public:
    QVector<BrokerEntry>& entries() { return entries_; }
    const QVector<BrokerEntry>& entries() const { return entries_; }

    // Removes every entry and adds one per address of the list, all with the given port.
    void loadServerList(const QString& list, int port = kDefaultServerPort);
    void addAddress(const QString& address, int port = kDefaultServerPort);
    void clear() { entries_.clear(); }

    bool loadBalanced() const { return loadBalanced_; }
    void setLoadBalanced(bool on) { loadBalanced_ = on; }

    // The entry to try next, -1 when none is left.
    int pick() const;
    // Index of the entry with that address (case-insensitive), -1 when none.
    int find(const QString& address) const;
    void markFailed(int index);
    // A connection to that address succeeded: its entries count again.
    void markSucceeded(const QString& address);
    // Every entry counts again (after an open found none left).
    void clearFailed();

    // Random source of the load balancing: a number in [0, n). Tests fix it.
    void setRandom(std::function<int(int n)> random) { random_ = std::move(random); }

  private:
    QVector<BrokerEntry> entries_;
    bool loadBalanced_ = false;
    std::function<int(int)> random_;
};

// Connects through a broker: an address set directly first (with the port of the broker entry of
// that address when there is one, else ownPort), then the broker's entries, marking each entry
// whose attempt failed. tryConnect answers whether the attempt succeeded. Answers the index of the
// broker entry used (-1 for the direct address), or -2 when every attempt failed; then the failed
// marks are cleared so that the next open tries every entry again.
int connectThroughBroker(ServerBroker* broker, const QString& directAddress, int ownPort,
                         const std::function<bool(const QString& address, int port)>& tryConnect);

} // namespace tarvik
