#pragma once

// The web visit entry "网络客流内容": registers and edits one web visit of the list's dataset.

#include "platform/data/clientdataset.h"
#include "platform/ui/documentform.h"

#include <QHash>

namespace tarvik {

class Twlklnrf : public DocumentForm {
    Q_OBJECT
  public:
    explicit Twlklnrf(ClientDataSet* visits, QWidget* parent = nullptr);

    FormAction *saveAction, *closeAction;
    void saveVisit();

  protected:
    void beforeApply() override;

  private:
    ClientDataSet* ds_;
};

// The captions of the web visit's columns.
const QHash<QString, QString>& WebVisitLabels();

} // namespace tarvik
