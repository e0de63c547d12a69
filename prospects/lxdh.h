#pragma once

// The duplicate-phone lookup: the dealer's prospects with the mobile just typed in the prospect
// editor. A double click takes a prospect still open over into the editor, or starts the editor's
// new reception from a customer who bought before.

#include <QDialog>
#include <QPointer>

namespace tarvik {

class DataGrid;
class Tgkjdxjf;

class Tlxdhf : public QDialog {
    Q_OBJECT
  public:
    explicit Tlxdhf(QWidget* parent = nullptr);

    QPointer<Tgkjdxjf> Editor;
    DataGrid* Grid;

    void GridDblClick();

  protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace tarvik
