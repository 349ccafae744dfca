#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

namespace kv {

// One column of a data grid: the field it shows and how.
struct TDBGridColumn {
    TDBGridColumn() = default;
    TDBGridColumn(const QString &field, const QString &columnTitle = QString(), int columnWidth = 64,
                  Qt::Alignment columnTitleAlignment = Qt::AlignLeft | Qt::AlignVCenter)
        : fieldName(field), title(columnTitle), width(columnWidth), titleAlignment(columnTitleAlignment)
    {
    }

    QString fieldName;
    QString title;  // empty: the field's display label
    int width = 64; // pixels
    Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool visible = true;
    bool readOnly = false;
    QStringList pickList; // choices offered while editing (a lookup field offers its own)
    int dropDownRows = 7;
};

} // namespace kv
