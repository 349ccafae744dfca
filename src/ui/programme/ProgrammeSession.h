#pragma once

#include "domain/programme/Programme.h"
#include "domain/programme/ProgrammeCalculation.h"
#include "domain/programme/ProgrammeResult.h"
#include "engine/dataset/TTable.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace kv {

class TDatabase;

// The programme open in the programme window: its batches as stored, each with its size
// record, and the programme as planned. Every change is written to the database at once
// (through the engine's datasets, so a batch someone else is editing is refused with
// the engine's lock message) and planned again at once.
class ProgrammeSession : public QObject {
    Q_OBJECT
public:
    // databaseName: the cultivar database (alias or folder) that holds the programmes.
    explicit ProgrammeSession(const QString &databaseName, QObject *parent = nullptr);
    ~ProgrammeSession() override;

    QString databaseName() const { return databaseName_; }
    QStringList names();
    bool isOpen() const { return open_; }
    const Programme &programme() const { return programme_; }
    const ProgrammeResult &result() const { return result_; }

    // Opens the stored programme of that name; false when there is none.
    bool open(const QString &name);
    void close();
    // Stores a new empty programme and opens it. Throws EDatabaseError for a name in use.
    void create(const QString &name, int season);
    void rename(const QString &newName);
    void remove();
    // Stores a copy for another season under a new name (market dates on the same ISO
    // week day of the new season) and opens it.
    void copyTo(const QString &newName, int season);
    void setCapacities(std::optional<qint64> coldRoomBoxes, std::optional<qint64> greenhouseTrays);

    // The size record of that key as stored; throws EDatabaseError when it has none.
    std::shared_ptr<const SizeRecordValues> sizeRecord(const QString &cultivar, const QString &origin,
                                                       const QString &size);
    // Adds a batch at the end; its line is chosen here. Returns its row.
    int addBatch(ProgrammeBatch batch);
    void removeBatch(int row);
    // Replaces a batch's values (its line stays).
    void changeBatch(int row, const ProgrammeBatch &batch);

    // A name the programmes may take: 1 to 40 characters, not in use by another
    // programme (in any case). Throws EDatabaseError with the grower's message.
    void checkNewName(const QString &name, const QString &ownName = QString());
    // The market date of a batch must lie in the season's calendars.
    void checkMarketDate(const QDate &date) const;
    static QDate sameWeekDayIn(const QDate &date, int years);

signals:
    // The programme was planned again (after any change, or another programme opened).
    void changed();

private:
    TDatabase &database();
    // Plans the whole programme again; with a row, only that batch (the others keep
    // their plan) and then the season's figures.
    void recompute();
    void recomputeBatch(int row);
    void reaggregate(QList<BatchResult> batches);
    void writeBatch(const ProgrammeBatch &batch);
    void reopen(const QString &name);
    TTable &opened(TTable &table);
    void locateBatch(int line);

    QString databaseName_;
    std::shared_ptr<TDatabase> database_;
    TTable batches_;
    TTable programmes_;
    bool open_ = false;
    Programme programme_;
    ProgrammeResult result_;
    ProgrammeCalculation calculation_;
};

} // namespace kv
