// cultivar-window [CULTIVARS]: generates a cultivar database (default 50000 cultivars),
// starts the cultivar data module and its window offscreen, and times what a grower
// waits for: showing the window until its cultivar list is painted, and each key of a
// type-ahead search for a cultivar near the end of the list. Beside each figure the same
// work done with plain SQLite queries (the floor): the shown rows read and painted, each
// typed prefix found through the order index.

#include "bench/BenchDatabase.h"
#include "bench/BenchRegistry.h"
#include "bench/PlainSqlite.h"
#include "domain/cultivardb/GeneratedDatabase.h"
#include "domain/cultivardb/TDMod.h"
#include "engine/database/TDatabase.h"
#include "engine/session/TSession.h"
#include "platform/core/Clock.h"
#include "platform/settings/THMRegistry.h"
#include "ui/cultivardb/TCdataForm.h"
#include "ui/dbcontrols/TDBGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace kv::bench {

namespace {

const QString searchedPrefix = QStringLiteral("testcultivar 04999");

// Notes the first paint of a widget.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

double elapsedMs(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// What the cultivar list shows when the window opens: its visible columns with their
// widths, as many rows as its viewport holds, the font it paints with.
struct ShownList {
    QStringList fields;
    QList<int> widths;
    int rows = 0;
    int rowHeight = 0;
    QSize viewport;
    QFont font;
};

ShownList shownList(TDBGrid *list)
{
    ShownList shown;
    for (const TDBGridColumn &column : list->Columns()) {
        if (!column.visible)
            continue;
        shown.fields.append(column.fieldName);
        shown.widths.append(column.width);
    }
    shown.rowHeight = std::max(1, list->verticalHeader()->defaultSectionSize());
    shown.viewport = list->viewport()->size();
    shown.rows = (shown.viewport.height() + shown.rowHeight - 1) / shown.rowHeight;
    shown.font = list->font();
    return shown;
}

// The plain way: read the rows the list shows in its order (the order index the program
// made), count the list, read the sizes of the first cultivar, and paint the rows' texts
// in the list's columns onto an image of the list's size.
double floorShow(const QString &file, const ShownList &shown)
{
    QElapsedTimer timer;
    timer.start();
    PlainSqlite db(file);
    QStringList columns;
    for (const QString &field : shown.fields)
        columns.append(QLatin1Char('"') + field + QLatin1Char('"'));
    const QByteArray sql = QStringLiteral("SELECT %1 FROM \"Cdata.DB\" ORDER BY Cultivar COLLATE KV_WE, "
                                          "Source COLLATE KV_WE, rowid LIMIT ?1")
                               .arg(columns.join(QLatin1Char(',')))
                               .toUtf8();
    QList<QStringList> rows;
    {
        PlainStatement select(db, sql.constData());
        select.bindInt64(1, shown.rows);
        while (select.step()) {
            QStringList texts;
            for (int c = 0; c < select.columnCount(); ++c)
                texts.append(select.isText(c)   ? select.text(c)
                             : select.isNull(c) ? QString()
                                                : QString::number(select.int64(c)));
            rows.append(texts);
        }
    }
    {
        PlainStatement count(db, "SELECT count(*) FROM \"Cdata.DB\"");
        count.step();
    }
    if (!rows.isEmpty()) {
        PlainStatement sizes(db, "SELECT Size, Status FROM \"Csizes.DB\" WHERE Cultivar COLLATE KV_WE = ?1 "
                                 "AND Source COLLATE KV_WE = ?2 ORDER BY Size COLLATE KV_WE, rowid");
        sizes.bindText(1, rows.first().value(0));
        sizes.bindText(2, rows.first().value(1));
        while (sizes.step()) {
        }
    }
    QImage image(shown.viewport, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(shown.font);
    for (int row = 0; row < rows.size(); ++row) {
        int x = 0;
        for (int c = 0; c < rows.at(row).size() && c < shown.widths.size(); ++c) {
            const QRect cell(x, row * shown.rowHeight, shown.widths.at(c), shown.rowHeight);
            painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             rows.at(row).at(c));
            painter.drawRect(cell);
            x += shown.widths.at(c);
        }
    }
    painter.end();
    return elapsedMs(timer);
}

// The plain way of one type-ahead key: the first cultivar in list order that begins
// with the typed text, ignoring case and accents, found through the order index by the
// typed text's range (as the program finds it), with the list's fields of that row.
double floorTypeAheadPerKey(const QString &file, const ShownList &shown)
{
    PlainSqlite db(file);
    QStringList columns;
    for (const QString &field : shown.fields)
        columns.append(QLatin1Char('"') + field + QLatin1Char('"'));
    const QByteArray sql =
        QStringLiteral("SELECT rowid, %1 FROM \"Cdata.DB\" WHERE Cultivar COLLATE KV_WE >= kv_prefix_low(?1) "
                       "AND Cultivar COLLATE KV_WE < kv_prefix_high(?1) "
                       "ORDER BY Cultivar COLLATE KV_WE, Source COLLATE KV_WE, rowid LIMIT 1")
            .arg(columns.join(QLatin1Char(',')))
            .toUtf8();
    PlainStatement find(db, sql.constData());
    qint64 sink = 0;
    QElapsedTimer timer;
    timer.start();
    for (int length = 1; length <= searchedPrefix.size(); ++length) {
        find.bindText(1, searchedPrefix.left(length));
        while (find.step())
            sink += find.readRow();
        find.reset();
    }
    const double perKey = elapsedMs(timer) / searchedPrefix.size();
    if (sink == 42)
        std::printf("\n");
    return perKey;
}

int run(const QStringList &args)
{
    const int cultivars = args.isEmpty() ? 50000 : args.first().toInt();
    QTemporaryDir dir;
    const QString folder = PrepareKelvaFolder(dir);

    QElapsedTimer timer;
    timer.start();
    const auto counts = GeneratedDatabase::Create(folder, cultivars);
    std::printf("generate %d cultivars, %d sizes: %lld ms\n", counts.cultivars, counts.sizes,
                timer.restart());

    TDMod dmod;
    dmod.DataModuleCreate();
    TCdataForm form(dmod);
    std::printf("open the cultivar tables and create the window: %lld ms\n", timer.restart());

    // The cultivar list, found as a user's script would find it.
    auto *list = form.findChild<TDBGrid *>(QStringLiteral("DBGrid1"));
    PaintWatch watch;
    list->viewport()->installEventFilter(&watch);
    QElapsedTimer show;
    show.start();
    form.show();
    while (!watch.painted)
        QCoreApplication::processEvents();
    const double showMs = elapsedMs(show);
    const ShownList shown = shownList(list);
    const double showFloor = floorShow(QDir(folder).filePath(TDatabase::FileName), shown);
    std::printf("show the window until its list is painted: %.1f ms (raw SQLite %.2f ms)\n", showMs,
                showFloor);

    list->setFocus();
    QElapsedTimer typing;
    typing.start();
    for (const QChar ch : searchedPrefix) {
        Clock::advanceMSecs(100);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(list, &press);
    }
    // What the grower sees: the list repainted at the found cultivar.
    QCoreApplication::processEvents();
    const double typeAheadMs = elapsedMs(typing) / searchedPrefix.size();
    const double typeAheadFloor = floorTypeAheadPerKey(QDir(folder).filePath(TDatabase::FileName), shown);
    std::printf("type-ahead \"%s\" to %s: %.2f ms per key (raw SQLite %.3f ms per key)\n",
                qPrintable(searchedPrefix),
                qPrintable(dmod.tbCdata.FieldByName(QStringLiteral("Cultivar"))->AsString()), typeAheadMs,
                typeAheadFloor);

    std::printf("ratio window-show-%d: %.2f\n", cultivars, showMs / showFloor);
    std::printf("ratio window-typeahead-%d: %.2f\n", cultivars, typeAheadMs / typeAheadFloor);
    std::printf("ms window-show-%d: %.0f\n", cultivars, showMs);
    std::printf("ms window-typeahead-%d: %.1f\n", cultivars, typeAheadMs);
    form.hide();
    return 0;
}

const Registration registration(QStringLiteral("cultivar-window"), run);

} // namespace

} // namespace kv::bench
