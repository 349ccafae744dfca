#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace kv {

// The order of the tables' Western European language driver: without regard to case
// and accents ("tête" = "Tete"; "æ" = "ae", "ß" = "ss"). Texts equal in that order keep
// a fixed order among themselves (their stored bytes), so the order is total and a key
// stays unique exactly as it is stored. Texts that both start with a number go by its
// value first ("7/8", "10/11", "11/12", "12/+"), as a grower reads size designations.
//
// In SQL the collation is KV_WE; kv_prefix_low(p) and kv_prefix_high(p) give the two
// bounds between which, in KV_WE, lie exactly the texts that begin with p in that order:
//   WHERE Cultivar COLLATE KV_WE >= kv_prefix_low(?) AND Cultivar COLLATE KV_WE < kv_prefix_high(?)
// which an index in KV_WE answers without reading the table. The texts that begin with a
// digit do not lie together in that order ("1" before "7/8" before "10/11"): for such a
// prefix the range does not fit (prefixRangeFits) and the texts are matched one by one.
class WesternCollation {
public:
    static inline const QString Name = QStringLiteral("KV_WE");

    // The text as the order sees it: lower case, accents removed, ligatures spelt out.
    static QString foldedKey(QStringView text);
    // < 0, 0 or > 0 as a sorts before, with or after b (0 only for identical texts).
    static int compare(QStringView a, QStringView b);
    // Whether the texts that begin with prefix lie together in this order.
    static bool prefixRangeFits(QStringView prefix);
    // Whether text begins with prefix in this order.
    static bool startsWith(QStringView text, QStringView prefix);

    // The order of two texts given as UTF-8 bytes, either of which may be a prefix bound:
    // the comparison a storage's collation KV_WE makes.
    static int compareUtf8(const char *a, int na, const char *b, int nb);
    // The bound below (high false) or above (high true) the texts that begin with prefix,
    // as kv_prefix_low and kv_prefix_high give it.
    static QByteArray prefixBound(QStringView prefix, bool high);
};

} // namespace kv
