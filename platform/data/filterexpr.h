#pragma once

#include "platform/data/datapacket.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace tarvik {

// A parsed filter expression: comparisons (= <> < > <= >=), like with % and _, is [not] null,
// and / or / not, parentheses, 'text' literals ('' for a quote), numbers and field names
// (case-insensitive). A comparison with a null value is false. Text compares as plain text;
// when either side is numeric, both compare as numbers.
class FilterExpr {
  public:
    struct FieldRef {
        int index = -1; // the caller's field number, handed back to the value reader
        FieldType type = FieldType::String;
    };
    using Resolver = std::function<bool(const QString& name, FieldRef* out)>;
    using Reader = std::function<QVariant(int index)>;

    // Throws DataSetError naming the problem when the text does not parse or names an unknown field.
    static std::shared_ptr<const FilterExpr> parse(const QString& text, const Resolver& resolve);

    virtual ~FilterExpr() = default;
    virtual bool matches(const Reader& read) const = 0;
};

// SQL like: % any run of characters, _ one character.
bool likeMatch(const QString& text, const QString& pattern, Qt::CaseSensitivity cs = Qt::CaseSensitive);

} // namespace tarvik
