/*
 * Orders texts by an ICU collator, with the case-folded text as tie-break. The constructor opens
 * and configures the collator; Compare runs it on a pair of texts, while Key runs it once on one
 * text and stores the resulting bytes. Comparing two keys then needs no collator: it goes from the
 * packed prefix to the remaining bytes to the folded text, stopping at the first difference.
 */
#include "russianorder.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>

static_assert(sizeof(UChar) == sizeof(QChar), "ICU's UTF-16 units are Qt's");

namespace {

const UChar *units(const QString &text)
{
    return reinterpret_cast<const UChar *>(text.utf16());
}

} // namespace

TRussianOrder::TRussianOrder()
{
    UErrorCode status = U_ZERO_ERROR;
    m_collator = ucol_open("ru_RU", &status);
    if (U_FAILURE(status)) {
        // ICU without the Russian tailoring still has the root order, which
        // puts Ё after Е and Cyrillic after Latin.
        status = U_ZERO_ERROR;
        m_collator = ucol_open("", &status);
    }
    // ICU calls do nothing when handed a failed status, so it is cleared before the attributes are
    // set.
    status = U_ZERO_ERROR;
    ucol_setAttribute(m_collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(m_collator, UCOL_STRENGTH, UCOL_SECONDARY, &status); // letter case aside
    ucol_setAttribute(m_collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(m_collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status); // punctuation counts
}

TRussianOrder::~TRussianOrder()
{
    if (m_collator)
        ucol_close(m_collator);
}

int TRussianOrder::Compare(const QString &a, const QString &b) const
{
    if (m_collator) {
        switch (ucol_strcoll(m_collator, units(a), int32_t(a.size()), units(b), int32_t(b.size()))) {
        case UCOL_LESS: return -1;
        case UCOL_GREATER: return 1;
        case UCOL_EQUAL: break;
        }
    }
    // Reached on a collation tie or without a collator.
    return a.toCaseFolded().compare(b.toCaseFolded());
}

TRussianOrder::TKey TRussianOrder::Key(const QString &text) const
{
    TKey key;
    key.m_set = true;
    key.m_folded = text.toCaseFolded();
    if (!m_collator)
        return key;
    key.m_bytes.resize(64);
    const auto fill = [&] {
        return ucol_getSortKey(m_collator, units(text), int32_t(text.size()),
                               reinterpret_cast<uint8_t *>(key.m_bytes.data()), int32_t(key.m_bytes.size()));
    };
    // The call returns the full length needed, terminator included, even when 64 bytes are too
    // few, so one retry is enough.
    int32_t length = fill();
    if (length > key.m_bytes.size()) {
        key.m_bytes.resize(length);
        length = fill();
    }
    key.m_bytes.truncate(std::max<int32_t>(0, length - 1)); // without the terminating 0
    // Earlier bytes land higher, so comparing the integers orders like comparing bytes. Short keys
    // are padded with 0: bytes 5, 6, 7 give 0x0506070000000000 and 0.
    for (qsizetype i = 0; i < 16; ++i)
        key.m_prefix[i / 8] = (key.m_prefix[i / 8] << 8) | (i < key.m_bytes.size() ? quint8(key.m_bytes[i]) : 0);
    return key;
}

int TRussianOrder::TKey::Compare(const TKey &other) const
{
    if (m_set != other.m_set)
        return m_set ? 1 : -1;
    for (int i = 0; i < 2; ++i)
        if (m_prefix[i] != other.m_prefix[i])
            return m_prefix[i] < other.m_prefix[i] ? -1 : 1;
    // The keys hold no 0 before their end: a key that is the start of
    // another stands before it, as with the terminator.
    const qsizetype common = std::min(m_bytes.size(), other.m_bytes.size());
    // The equal prefixes already cover the first 16 bytes.
    if (common > 16)
        if (const int order = std::memcmp(m_bytes.constData() + 16, other.m_bytes.constData() + 16, size_t(common - 16)))
            return order;
    if (m_bytes.size() != other.m_bytes.size())
        return m_bytes.size() < other.m_bytes.size() ? -1 : 1;
    return m_folded.compare(other.m_folded);
}
