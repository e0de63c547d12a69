#pragma once

// The negotiation quote list "顾客商谈报价": the dealer's quotes with their five line tables, the
// prospects without a quote, and the quote editor for a new quote, a quote for a chosen prospect
// or an existing quote.

#include "prospects/visitlist.h"

class QCheckBox;
class QComboBox;

namespace tarvik {

class Tgkbjmlf : public VisitListForm {
    Q_OBJECT
  public:
    explicit Tgkbjmlf(QWidget* parent = nullptr);

    ClientDataSet* cds_gkbjml;
    QCheckBox* useDates;
    QComboBox* state;
    FormAction *newAction, *openAction, *deleteAction, *exportAction;

    void searchShownPage();
    void newQuote();
    void openQuote(); // the current quote, or a new one for the current prospect
    void deleteQuote();
    void exportShown();
    // Reopens the quotes with a statement, each quote with its lines.
    void loadQuotes(const QString& sql, const Params& params);

  protected:
    QueryBuilder buildQuery() override;
    void afterSearch() override;
    QVector<StatsRow> readStatsRows(const QString&, const QString&) override { return {}; }
    void closeEvent(QCloseEvent* event) override;

  private:
    void searchPending();
    void openEditor(const QString& mode, bool saveEnabled);
};

// The five line tables of a quote, in the order they are written.
const QStringList& QuoteLineTables();

} // namespace tarvik
