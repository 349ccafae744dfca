// cultivar-window [CULTIVARS]: generates a cultivar database (default 50000 cultivars),
// starts the cultivar data module and its window offscreen, and times what a grower
// waits for: showing the window until its cultivar list is painted, and each key of a
// type-ahead search for a cultivar near the end of the list. Beside each figure the same
// work done with plain SQLite queries (the floor).

#include "bench/BenchDatabase.h"
#include "bench/BenchRegistry.h"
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
#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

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

// The plain way: read the rows a list of about 30 lines shows, count the list, and
// read the sizes of the first cultivar.
double floorShow(const QString &file)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *rows = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT Cultivar, Source, Hoofdgroep, BolArtikelcode, CertifNr, Artikelcode, ProductType "
        "FROM \"Cdata.DB\" ORDER BY Cultivar, Source LIMIT 30",
        -1, &rows, nullptr);
    QString first;
    while (sqlite3_step(rows) == SQLITE_ROW)
        if (first.isEmpty())
            first = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(rows, 0)));
    sqlite3_finalize(rows);
    sqlite3_stmt *count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM \"Cdata.DB\"", -1, &count, nullptr);
    sqlite3_step(count);
    sqlite3_finalize(count);
    sqlite3_stmt *sizes = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT Size, Status FROM \"Csizes.DB\" WHERE Cultivar = ?1 ORDER BY Cultivar, Source",
                       -1, &sizes, nullptr);
    const QByteArray name = first.toUtf8();
    sqlite3_bind_text(sizes, 1, name.constData(), name.size(), SQLITE_TRANSIENT);
    while (sqlite3_step(sizes) == SQLITE_ROW) {
    }
    sqlite3_finalize(sizes);
    sqlite3_close(db);
    return elapsedMs(timer);
}

// The plain way of one type-ahead key: the first cultivar in list order that begins
// with the typed text, ignoring case.
double floorTypeAheadPerKey(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *find = nullptr;
    sqlite3_prepare_v2(
        db, "SELECT rowid FROM \"Cdata.DB\" WHERE Cultivar LIKE ?1 || '%' ORDER BY Cultivar, Source LIMIT 1",
        -1, &find, nullptr);
    QElapsedTimer timer;
    timer.start();
    for (int length = 1; length <= searchedPrefix.size(); ++length) {
        const QByteArray prefix = searchedPrefix.left(length).toUtf8();
        sqlite3_bind_text(find, 1, prefix.constData(), prefix.size(), SQLITE_TRANSIENT);
        while (sqlite3_step(find) == SQLITE_ROW) {
        }
        sqlite3_reset(find);
    }
    const double perKey = elapsedMs(timer) / searchedPrefix.size();
    sqlite3_finalize(find);
    sqlite3_close(db);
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
    const double showFloor = floorShow(QDir(folder).filePath(TDatabase::FileName));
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
    const double typeAheadFloor = floorTypeAheadPerKey(QDir(folder).filePath(TDatabase::FileName));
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
