/*
 * Turns configured address text into an ordered list of servers and picks the one to try next. The
 * connect loop asks for an entry, tries it through a callback and marks it when that fails, which
 * takes it out of the next pick. Marks outlive a successful open: with A failed and B connected,
 * the next open starts at B.
 */
#include "platform/remote/serverbroker.h"

#include "platform/win/inifile.h"

#include <QRandomGenerator>

namespace tarvik {

QStringList parseAddressList(const QString& list) {
    QStringList out = list.split(QLatin1Char('/'));
    // Splitting gives at least one piece even for empty text, so there is always a last one to
    // remove.
    out.removeLast(); // text after the last "/" (or the whole text without one) is no address
    return out;
}

int parseServerPort(const QString& text) {
    bool ok = false;
    const int port = text.toInt(&ok);
    return ok ? port : kDefaultServerPort;
}

int serverPortFromIni(const IniFile& ini) {
    return parseServerPort(
        ini.ReadString(QStringLiteral("LJFS"), QStringLiteral("Port"), QStringLiteral("211")));
}

bool isIpAddressForm(const QString& address) {
    int dots = 0;
    for (QChar c : address) {
        if (c == u'.')
            ++dots;
        else if (!c.isDigit() || c.unicode() > 0x7f)
            break;
    }
    return dots == 3;
}

void ServerBroker::loadServerList(const QString& list, int port) {
    entries_.clear();
    for (const QString& a : parseAddressList(list))
        addAddress(a, port);
}

void ServerBroker::addAddress(const QString& address, int port) {
    entries_.push_back(BrokerEntry{address, port, true, false});
}

int ServerBroker::pick() const {
    QVector<int> usable;
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_[i].enabled && !entries_[i].failed) usable << i;
    if (usable.isEmpty()) return -1;
    if (!loadBalanced_) return usable.first();
    const int n = int(usable.size());
    int r = random_ ? random_(n) : int(QRandomGenerator::global()->bounded(n));
    // A source that answers outside [0, n) falls back to the first usable entry.
    if (r < 0 || r >= n) r = 0;
    return usable[r];
}

int ServerBroker::find(const QString& address) const {
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_[i].address.compare(address, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void ServerBroker::markFailed(int index) {
    // An index outside the list, such as the -1 of find(), is ignored.
    if (index >= 0 && index < entries_.size()) entries_[index].failed = true;
}

void ServerBroker::markSucceeded(const QString& address) {
    for (BrokerEntry& e : entries_)
        if (e.address.compare(address, Qt::CaseInsensitive) == 0) e.failed = false;
}

void ServerBroker::clearFailed() {
    for (BrokerEntry& e : entries_)
        e.failed = false;
}

int connectThroughBroker(ServerBroker* broker, const QString& directAddress, int ownPort,
                         const std::function<bool(const QString&, int)>& tryConnect) {
    if (!directAddress.isEmpty()) {
        const int entry = broker ? broker->find(directAddress) : -1;
        // The first entry with that address gives the port, even one disabled or marked failed.
        const int port = entry >= 0 ? broker->entries()[entry].port : ownPort;
        if (tryConnect(directAddress, port)) {
            if (broker) broker->markSucceeded(directAddress);
            return -1;
        }
    }
    if (!broker) return -2;
    for (;;) {
        const int i = broker->pick();
        if (i < 0) break;
        // A copy, so that address and port hold even if tryConnect changes the entries.
        const BrokerEntry e = broker->entries()[i];
        // An empty address never connects.
        if (!e.address.isEmpty() && tryConnect(e.address, e.port)) {
            broker->markSucceeded(e.address);
            return i;
        }
        // Without this mark an unbalanced pick() would return the same entry forever.
        broker->markFailed(i);
    }
    broker->clearFailed();
    return -2;
}

} // namespace tarvik
