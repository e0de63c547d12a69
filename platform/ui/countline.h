#pragma once

#include "platform/data/clientdataset.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <functional>

namespace tarvik {

// A count line: a label that tells how many rows a dataset shows, kept in step with the rows after
// every search, filter, row added or removed and save, not only when the list opens.
// With a text (rows -> the label's text) the line is written from it; a text that answers a null
// string, or none, leaves the wording to the form: the count line keeps the text the form last gave
// the label and writes the current count where that text showed the count of its moment.
// The count line is a child of the label and ends with it (or with the dataset).
class CountLine : public QObject, private DataSetObserver {
    Q_OBJECT
  public:
    using Text = std::function<QString(int rows)>;

    static CountLine* follow(QLabel* label, ClientDataSet* dataSet, Text text = {});
    // The count line of a label, when it has one.
    static CountLine* of(const QLabel* label);

    void setText(Text text);
    void setHiddenWhenEmpty(bool on) { hideEmpty_ = on; }
    ClientDataSet* dataSet() const { return ds_.data(); }
    // Writes the label for the rows the dataset shows now.
    void update();

    ~CountLine() override;

  private:
    CountLine(QLabel* label, ClientDataSet* dataSet, Text text);
    int rows() const;
    void dataSetAboutToReset() override {}
    void dataSetReset() override { update(); }
    void rowAboutToBeInserted(int) override {}
    void rowInserted(int) override { update(); }
    void rowAboutToBeRemoved(int) override {}
    void rowRemoved(int) override { update(); }
    void rowChanged(int) override { update(); } // a new row counts once it is posted
    void dataSetDestroyed() override { ds_ = nullptr; }

    QPointer<QLabel> label_;
    QPointer<ClientDataSet> ds_;
    Text text_;
    bool hideEmpty_ = false;
    int lastRows_ = 0;   // the count when the line was last looked at
    QString seen_;       // the label's text when the line last looked at it, or wrote it
    QString before_, after_; // the form's text around its count; unset: no count found in it
    bool hasPlace_ = false;
};

} // namespace tarvik
