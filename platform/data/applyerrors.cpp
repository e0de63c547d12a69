/*
 * Rewords a server's refusal by matching its fixed sentences with regular expressions and splicing
 * an operator's sentence over the matched part. Column names become captions through a map kept on
 * the dataset itself, which must be filled before a refusal arrives for its fields to be named.
 * Stale saves and rights refusals are instead announced through two process-wide callbacks. An
 * error object carries its own told flag, which later handlers ask about so as not to show the
 * same text twice.
 */
#include "platform/data/applyerrors.h"

#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"

#include <QRegularExpression>
#include <QVariantMap>

namespace tarvik {

namespace {

const char* const kCaptions = "tarvik_field_captions";
// Used both as a plain substring and, escaped, as a pattern, so both tests recognise the same
// sentence.
const char16_t* const kStale = u"记录已被其他用户修改或删除";

// Built on first use, so a notice can be set even while other static objects are still being
// initialised.
StaleSaveNotice& staleNotice() {
    static StaleSaveNotice notice;
    return notice;
}

RefusalNotice& refusalNotice() {
    static RefusalNotice notice;
    return notice;
}

QString quoted(const QString& caption) {
    return QStringLiteral("“%1”").arg(caption);
}

// "t.c" or "c" -> the caption of c in the dataset, "" when it has none.
QString captionOf(const ClientDataSet* ds, const QString& qualified) {
    if (!ds) return QString();
    // Section -1 is the part after the last dot: "zyxzb.jj" gives "jj", and a bare "jj" gives
    // itself.
    return FieldCaption(*ds, qualified.section(QLatin1Char('.'), -1).trimmed());
}

// The operator's words for a refusal found in text (its place in *at); "" when text holds none.
QString refusalWords(const QString& text, const ClientDataSet* ds, QRegularExpressionMatch* at) {
    static const QRegularExpression duplicate(
        QStringLiteral("字段 ([\\w$.]+(?:, [\\w$.]+)*) 的值与已有的记录重复，未写入。"));
    static const QRegularExpression missing(QStringLiteral("字段 ([\\w$.]+) 不能为空，未写入。"));
    static const QRegularExpression width(
        QStringLiteral("字段 ([\\w$.]+) 的值有 (\\d+) 个字符，超过了该列的宽度 (\\d+)，未写入。"));
    static const QRegularExpression number(QStringLiteral("字段 ([\\w$.]+) 的值“(.*)”不是数值，未写入。"));
    static const QRegularExpression stale(QRegularExpression::escape(QString::fromUtf16(kStale)));
    // *at is assigned before the test, so after a failed search it holds an empty match; it means
    // something only when the returned words are not empty.
    if (const auto m = stale.match(text); (*at = m).hasMatch())
        return QStringLiteral("该记录已被其他用户修改或删除，请重新读取后再保存。");
    if (const auto m = duplicate.match(text); (*at = m).hasMatch()) {
        // Columns without a caption are left out and a caption shared by two columns appears once;
        // if no name remains, the general sentence is used.
        QStringList names;
        for (const QString& column : m.captured(1).split(QStringLiteral(", ")))
            if (const QString c = captionOf(ds, column); !c.isEmpty() && !names.contains(quoted(c)))
                names << quoted(c);
        if (names.isEmpty()) return QStringLiteral("已有相同的记录，不能重复保存，请修改后再保存。");
        return QStringLiteral("已有%1相同的记录，不能重复保存，请修改%1后再保存。")
            .arg(names.join(QChar(u'、')));
    }
    if (const auto m = missing.match(text); (*at = m).hasMatch()) {
        const QString c = captionOf(ds, m.captured(1));
        if (c.isEmpty()) return QStringLiteral("有必须填写的内容没有填写，请填写完整后再保存。");
        return QStringLiteral("%1不能为空，请填写后再保存。").arg(quoted(c));
    }
    if (const auto m = width.match(text); (*at = m).hasMatch()) {
        const QString c = captionOf(ds, m.captured(1));
        if (c.isEmpty())
            return QStringLiteral("填写的内容有 %1 个字符，超过了最多能保存的 %2 个字符，请删减后再保存。")
                .arg(m.captured(2), m.captured(3));
        // The pattern captures the actual length before the width, and this sentence wants them
        // the other way round: 25 characters in a column of 20 reads as at most 20, now 25.
        return QStringLiteral("%1最多能填写 %2 个字符，现在有 %3 个，请删减后再保存。")
            .arg(quoted(c), m.captured(3), m.captured(2));
    }
    if (const auto m = number.match(text); (*at = m).hasMatch()) {
        const QString c = captionOf(ds, m.captured(1));
        if (c.isEmpty())
            return QStringLiteral("“%1”不是数字，该处应填写数字，请改正后再保存。").arg(m.captured(2));
        // Both values go in through one arg call, so a "%1" typed by the operator stays as typed
        // and is not taken for a placeholder.
        return QStringLiteral("%1应填写数字，“%2”不是数字，请改正后再保存。").arg(quoted(c), m.captured(2));
    }
    return QString();
}

} // namespace

void SetFieldCaption(ClientDataSet& dataSet, const QString& field, const QString& caption) {
    QVariantMap captions = dataSet.property(kCaptions).toMap();
    QString text = caption.trimmed();
    // Without the marks of a required field and the colon after it ("※职员姓名：" -> "职员姓名").
    while (text.endsWith(QChar(u'：')) || text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char('*')))
        text.chop(1);
    while (text.startsWith(QChar(u'※')) || text.startsWith(QLatin1Char('*')))
        text.remove(0, 1);
    // The lower-case key makes lookups ignore case. An empty caption is stored too, and
    // FieldCaption then falls back to the display label.
    captions.insert(field.toLower(), text.trimmed());
    dataSet.setProperty(kCaptions, captions);
}

QString FieldCaption(const ClientDataSet& dataSet, const QString& field) {
    const QString set = dataSet.property(kCaptions).toMap().value(field.toLower()).toString();
    if (!set.isEmpty()) return set;
    if (const Field* f = dataSet.FindField(field)) {
        const QString label = f->DisplayLabel().trimmed();
        // A label that merely repeats the field name counts as no caption, which keeps raw column
        // names out of the operator's sentences.
        if (!label.isEmpty() && label.compare(f->FieldName(), Qt::CaseInsensitive) != 0) return label;
    }
    return QString();
}

bool IsStaleRefusal(const QString& serverText) {
    return serverText.contains(QString::fromUtf16(kStale));
}

StaleSaveNotice SetStaleSaveNotice(StaleSaveNotice notice) {
    StaleSaveNotice previous = std::move(staleNotice());
    staleNotice() = std::move(notice);
    return previous;
}

void TellStaleSave(const QString& words) {
    // Calling an empty std::function would throw, so the notice is tested first.
    if (staleNotice()) staleNotice()(words);
}

bool IsRightsRefusal(const QString& serverText) {
    // The server's fixed wordings (appserver: WriteRights::refusal, OtherDealerRefusal); the
    // client's own check says "…操作权限。" and never reaches here.
    static const QRegularExpression right(QStringLiteral("对不起，您没有该功能的操作权限：\\S"));
    static const QRegularExpression dealer(
        QStringLiteral("表 [\\w$]+ 的这一行属于经销商 .*，本经销商（.*）的操作员不能修改，未写入。"));
    return right.match(serverText).hasMatch() || dealer.match(serverText).hasMatch();
}

RefusalNotice SetRefusalNotice(RefusalNotice notice) {
    RefusalNotice previous = std::move(refusalNotice());
    refusalNotice() = std::move(notice);
    return previous;
}

void TellRefusal(const Error& error) {
    if (error.told() || !dynamic_cast<const ServerError*>(&error) || !IsRightsRefusal(error.message()))
        return;
    // Marked before the notice runs, so a nested call with the same error returns at once.
    error.setTold();
    if (refusalNotice()) refusalNotice()(error.message());
}

void TellRefusal(const QString& serverText) {
    // Plain text has no told flag: each call with such a text tells it again.
    if (IsRightsRefusal(serverText) && refusalNotice()) refusalNotice()(serverText);
}

bool RefusalTold(const Error& error) {
    return error.told();
}

bool RefusalTold(const std::exception_ptr& error, const QString& message) {
    if (!error) return false;
    // Not logged: the error is only asked whether it was told; its handler logs it.
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        // The handler may hold the raw text or the reworded one, so both are compared. The
        // rewording is done without a dataset, so a text that names captions does not match.
        return e.told() && (e.message() == message || RefusalInUserWords(e.message()) == message);
    } catch (...) { // Not logged: as above
    }
    return false;
}

QString RefusalInUserWords(const QString& serverText, const ClientDataSet* ds) {
    QRegularExpressionMatch at;
    const QString words = refusalWords(serverText, ds, &at);
    if (words.isEmpty()) return serverText;
    // Only the matched sentence is replaced; whatever the server wrote before and after it stays.
    return serverText.left(at.capturedStart()) + words + serverText.mid(at.capturedEnd());
}

} // namespace tarvik
