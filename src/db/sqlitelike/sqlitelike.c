/*
 * Loadable SQLite extension: like(X,Y) and like(X,Y,Z) that ignore letter
 * case over the whole of Unicode (Latin, Cyrillic with Ё/ё, Greek, ...), as
 * the original databases did. SQLite's own LIKE folds ASCII only.
 *
 * The SQLite3 ODBC driver loads it through the data-source key LoadExt=.
 * '%' and '_' stand for characters, not bytes; ESCAPE takes one character.
 */
/*
 * Linked against the shared libsqlite3 that the driver uses too, rather than
 * through the routine table of sqlite3ext.h: that table is a global written
 * at every load, which races when several connections open at once.
 */
#include <sqlite3.h>

#include <stddef.h>

#define EXPORT __attribute__((visibility("default")))

struct fold_range
{
    unsigned first;
    unsigned last;
    int delta;
    unsigned stride;
};

#include "casefold_table.h"

static unsigned fold(unsigned c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    size_t lo = 0, hi = sizeof fold_ranges / sizeof fold_ranges[0];
    while (lo < hi) { /* last range whose first <= c */
        size_t mid = (lo + hi) / 2;
        if (fold_ranges[mid].first <= c)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == 0)
        return c;
    const struct fold_range *r = &fold_ranges[lo - 1];
    if (c > r->last || (c - r->first) % r->stride != 0)
        return c;
    return (unsigned)((int)c + r->delta);
}

/* Reads one UTF-8 character and advances *p; malformed bytes read as
 * themselves so that every byte string still compares. */
static unsigned next_char(const unsigned char **p, const unsigned char *end)
{
    const unsigned char *s = *p;
    unsigned c = *s++;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (more) {
        unsigned v = c & (0x3Fu >> more);
        const unsigned char *t = s;
        while (more > 0 && t < end && (*t & 0xC0) == 0x80) {
            v = (v << 6) | (*t++ & 0x3Fu);
            --more;
        }
        if (more == 0) {
            c = v;
            s = t;
        }
    }
    *p = s;
    return c;
}

/* Pattern match with single backtracking to the last '%': linear in the
 * pattern for each start position, so no pattern can make it exponential. */
static int like_match(const unsigned char *p, const unsigned char *pe, const unsigned char *s,
                      const unsigned char *se, unsigned esc, int has_esc)
{
    const unsigned char *star_p = NULL, *star_s = NULL;
    for (;;) {
        if (p < pe) {
            const unsigned char *p_next = p;
            unsigned pc = next_char(&p_next, pe);
            int literal = 0;
            if (has_esc && pc == esc) {
                if (p_next >= pe)
                    return 0; /* an escape must be followed by a character */
                pc = next_char(&p_next, pe);
                literal = 1;
            }
            if (!literal && pc == '%') {
                p = p_next;
                star_p = p;
                star_s = s;
                continue;
            }
            if (s < se) {
                const unsigned char *s_next = s;
                unsigned sc = next_char(&s_next, se);
                if ((!literal && pc == '_') || fold(pc) == fold(sc)) {
                    p = p_next;
                    s = s_next;
                    continue;
                }
            }
        } else if (s >= se) {
            return 1;
        }
        if (star_p == NULL || star_s >= se)
            return 0;
        next_char(&star_s, se);
        p = star_p;
        s = star_s;
    }
}

/* like(pattern, text [, escape]): the operand order of SQLite's LIKE. */
static void like_func(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const unsigned char *pattern = sqlite3_value_text(argv[0]);
    int pattern_len = sqlite3_value_bytes(argv[0]);
    const unsigned char *text = sqlite3_value_text(argv[1]);
    int text_len = sqlite3_value_bytes(argv[1]);
    unsigned esc = 0;
    int has_esc = 0;

    if (pattern_len > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    if (argc == 3) {
        const unsigned char *e = sqlite3_value_text(argv[2]);
        if (e == NULL)
            return;
        const unsigned char *e_end = e + sqlite3_value_bytes(argv[2]);
        const unsigned char *e_next = e;
        if (e < e_end)
            esc = next_char(&e_next, e_end);
        if (e == e_end || e_next != e_end) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        has_esc = 1;
    }
    if (pattern == NULL || text == NULL)
        return;
    sqlite3_result_int(ctx, like_match(pattern, pattern + pattern_len, text, text + text_len, esc, has_esc));
}

/* Entry point derived by SQLite from the file name tavrel_sqlite_like.so. */
EXPORT int sqlite3_tavrelsqlitelike_init(sqlite3 *db, char **error, const void *api)
{
    (void)error;
    (void)api;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_function(db, "like", 2, flags, NULL, like_func, NULL, NULL);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "like", 3, flags, NULL, like_func, NULL, NULL);
    return rc;
}

EXPORT int sqlite3_extension_init(sqlite3 *db, char **error, const void *api)
{
    return sqlite3_tavrelsqlitelike_init(db, error, api);
}
