#pragma once

#include "platform/data/datapacket.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

namespace tarvik {

class ClientDataSet;

enum class FieldKind {
    Data,         // a column of the data packet
    Calculated,   // computed by OnCalcFields, never stored or sent
    InternalCalc, // computed by OnCalcFields (or assigned while editing), kept with the row, never sent
    Lookup,       // looked up in another dataset by key, read-only
};

// One column of a ClientDataSet. Getters read the current record (the edit buffer while editing,
// the record being calculated or filtered inside OnCalcFields / OnFilterRecord). Setters need the
// dataset in Edit or Insert state (calculated fields: inside OnCalcFields) and throw DataSetError
// otherwise. Field objects live as long as their dataset; a reopened dataset keeps the Field
// object (and its label, visibility and decoder) of every column whose name comes back.
class Field {
  public:
    using DisplayDecoder = std::function<QString(const QVariant&)>;

    ClientDataSet& DataSet() const { return *ds_; }
    const QString& FieldName() const { return name_; }
    FieldType DataType() const { return type_; }
    FieldKind Kind() const { return kind_; }
    int Size() const { return size_; }
    int Scale() const { return scale_; }
    int Index() const { return index_; } // position in the dataset's field list, -1 when detached
    bool IsCalculated() const { return kind_ == FieldKind::Calculated || kind_ == FieldKind::InternalCalc; }
    bool IsLookup() const { return kind_ == FieldKind::Lookup; }

    QString DisplayLabel() const { return label_.isEmpty() ? name_ : label_; }
    void SetDisplayLabel(const QString& label);
    bool Required() const { return required_; }
    void SetRequired(bool on) { required_ = on; }
    bool Visible() const { return visible_; }
    void SetVisible(bool on);
    bool ReadOnly() const { return readOnly_ || kind_ == FieldKind::Lookup; }
    void SetReadOnly(bool on) { readOnly_ = on; }

    // Values of the current record.
    QVariant Value() const;
    bool IsNull() const;
    QString AsString() const;
    qint64 AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    // The value read from the server before this session's edits (null for inserted rows).
    QVariant OldValue() const;

    void SetValue(const QVariant& v);
    void SetAsString(const QString& s);
    void SetAsInteger(qint64 n);
    void SetAsFloat(double d);
    void SetAsBoolean(bool b);
    void SetAsDateTime(const QDateTime& dt);
    void Clear() { SetValue(QVariant()); }

    // The text shown for the current value: the decoder's label when a decoder is set, else AsString.
    QString DisplayText() const;
    // The same for any value of this field (grids call it per cell).
    QString DisplayTextOf(const QVariant& v) const;
    void SetDisplayDecoder(DisplayDecoder decoder);
    bool HasDisplayDecoder() const { return bool(decoder_); }

    // Lookup fields: KeyFields of this dataset matched to LookupKeyFields of LookupDataSet; the
    // value is LookupResultField of the first matching row (null when none or when it is closed).
    const QString& KeyFields() const { return keyFields_; }
    ClientDataSet* LookupDataSet() const { return lookupDataSet_.data(); }
    const QString& LookupKeyFields() const { return lookupKeyFields_; }
    const QString& LookupResultField() const { return lookupResultField_; }

    // Text of a value as AsString gives it ("True"/"False", numbers without trailing zeros,
    // "yyyy-MM-dd hh:mm:ss" for date-times).
    static QString valueToString(const QVariant& v, FieldType t);

  private:
    friend class ClientDataSet;
    Field(ClientDataSet* ds, const QString& name, FieldType type, FieldKind kind);

    ClientDataSet* ds_;
    QString name_;
    FieldType type_;
    FieldKind kind_;
    int size_ = 0;
    int scale_ = 0;
    int index_ = -1;
    int dataIndex_ = -1;  // column in the packet rows (Data fields)
    int extraIndex_ = -1; // slot of calculated values (Calculated / InternalCalc)
    QString label_;
    bool labelSet_ = false;   // set by code: survives a reopen
    bool visibleSet_ = false; // set by code: survives a reopen
    bool required_ = false;
    bool visible_ = true;
    bool readOnly_ = false;
    bool inKey_ = false;
    DisplayDecoder decoder_;
    QString keyFields_;
    QPointer<ClientDataSet> lookupDataSet_;
    QString lookupKeyFields_;
    QString lookupResultField_;
};

} // namespace tarvik
