#include "appserver/readrights.h"

#include "appserver/sessionoperator.h"

namespace tarvik {

namespace {

struct Declaration {
    const char* table;
    const char* rights; // ";"-separated
    const char* named;  // the rights an operator asks for, "caption（code）", ";"-separated
};

// The staff's monthly salaries: the staff form's 薪资, the salary sheet (its opening and its
// search, new month, open and delete actions each read the sheet).
constexpr Declaration kHolds[] = {
    {"zyxzb", "B070103;B0709;B070901;B070902;B070903;B070904", "薪资（B070103）;职员薪金（B0709）"},
};

} // namespace

ReadRights::ReadRights() {
    for (const Declaration& d : kHolds) {
        Hold h{QString::fromLatin1(d.table), QString::fromLatin1(d.rights).split(QLatin1Char(';')),
               QString::fromUtf8(d.named).split(QLatin1Char(';'))};
        for (const QString& r : h.rights)
            if (!rights_.contains(r)) rights_ << r;
        holds_.push_back(std::move(h));
    }
}

const ReadRights& ReadRights::declared() {
    static const ReadRights rights;
    return rights;
}

QString ReadRights::refusal(const SessionOperator& op, const GuardQuestion& q) const {
    if (q.kind != GuardQuestion::Read || op.administrator()) return {};
    const QString table = q.table.toLower();
    for (const Hold& h : holds_) {
        if (h.table != table) continue;
        for (const QString& r : h.rights)
            if (op.rights.contains(r)) return {};
        return QStringLiteral("对不起，您没有该功能的操作权限：%1").arg(h.named.join(QStringLiteral("、")));
    }
    return {};
}

QString ReadRights::tagOf(const SessionOperator& op) const {
    QString out;
    for (const QString& r : rights_)
        out += op.rights.contains(r) ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

} // namespace tarvik
