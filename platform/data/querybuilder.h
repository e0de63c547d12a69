#pragma once

// The statement of a list's search, put together from the query panel: the fixed text and terms
// come from code, every value is a bound parameter, and an optional term joins only when its
// control holds a value.
//
//   QueryBuilder q("select * from jxs_gkjd where jxsh = :jxsh", {{"jxsh", DealerCode}});
//   q.optional("khmc like :khmc", "khmc", Contains(khmc_edit->text()))
//    .dateRange("djrq", ksrq->value(), jsrq->value())
//    .orderBy("djrq desc");
//   q.applyTo(*dm->cds_gkjd);

#include "platform/data/params.h"

#include <QString>
#include <QStringList>

namespace tarvik {

class ClientDataSet;

// Values of a like term: "%text%" / "text%"; a null value (no term) for an empty text.
QVariant Contains(const QString& text);
QVariant StartsWith(const QString& text);
// A trimmed text, or a null value when it is empty: what an optional term takes from a control.
QVariant ValueOrNull(const QString& text);

class QueryBuilder {
  public:
    // The statement's start, from code ("select ... from t" or "... where ..."), with its values.
    explicit QueryBuilder(const QString& select, const Params& params = {});

    // A term from code, always joined with "and" ("zt <> '0'", "jxsh = :jxsh" with its value).
    QueryBuilder& where(const QString& term, const Params& params = {});
    // A term with one parameter, joined only when the value is not null and not an empty text.
    QueryBuilder& optional(const QString& term, const QString& param, const QVariant& value);
    // column = :param when the value is given.
    QueryBuilder& equalsIf(const QString& column, const QVariant& value);
    // A date range over a "yyyymmdd" column, both ends included; an empty end is open.
    QueryBuilder& dateRange(const QString& column, const QString& from, const QString& to);
    // The same over a fourteen-digit stamp column: from 000000 of the first day to 235959 of the last.
    QueryBuilder& stampRange(const QString& column, const QString& from, const QString& to);
    // A fixed fragment from code after the terms (" group by ...").
    QueryBuilder& append(const QString& fragment);
    QueryBuilder& orderBy(const QString& order);

    QString sql() const;
    const Params& params() const { return params_; }
    // Closes the dataset, gives it the statement and binds every value (it does not open it).
    void applyTo(ClientDataSet& ds) const;

  private:
    QString uniqueName(const QString& base) const;
    void addParam(const QString& name, const QVariant& value);
    QString select_;
    QStringList terms_;
    QString tail_;
    QString order_;
    Params params_;
};

} // namespace tarvik
