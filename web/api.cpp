/* The page's one entry to the core: the text of a series file and the
 * request as the page's fields hold it in, the report in the program's
 * csv, json and table, or the core's message, out.  A handle holds one
 * run's results and the flags the page shares with it (the stop flag the
 * core reads, the count of test calls done). */
#include <emscripten.h>
#include <emscripten/threading.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "../io/fields.h"
#include "../io/typed.h"
#include "../io/degenerate.h"
#include "../io/report.h"
#include "../io/series.h"
#include "../stat/run.h"

namespace {

struct page {
    std::atomic<int> stop{0};
    std::atomic<int> done{0};
    std::atomic<int> total{0};
    std::string text[5]; /* by pagetext */
};

enum pagetext { JSON, CSV, TABLE, NOTES, MESSAGE };
enum pageoutcome { DONE, REFUSED, STOPPED, NOMEMORY };

/* The names the page's fields and its link's parameters go by. */
const argnames pagenames =
    frontnames("the series", 1, "max_dim", "permutations", "seed", "permutations = 999", nullptr);

std::string written(const report &r, reportformat f)
{
    char *buf = nullptr;
    std::size_t size = 0;
    std::FILE *out = open_memstream(&buf, &size);
    if (!out)
        throw std::bad_alloc();
    writereport(out, r, f);
    std::fclose(out);
    std::string s(buf, size);
    std::free(buf);
    return s;
}

EM_JS(void, notifyprogress, (int done, int total), {
    if (typeof velmoraProgress === 'function')
        velmoraProgress(done, total);
});

struct request {
    const char *series;
    int length;
    const char *source, *column, *maxdim, *radii, *permutations, *seed;
    int kind, threads;
};

pageoutcome run(page *p, const request &q)
{
    std::string *error = &p->text[MESSAGE];
    bdsrequest rq;
    rq.kind = static_cast<radiuskind>(q.kind);
    rq.threads = q.threads;
    rq.stop = &p->stop;
    rq.progress = [p](std::int64_t done) {
        p->done.store(static_cast<int>(done));
        if (emscripten_is_main_runtime_thread())
            notifyprogress(static_cast<int>(done), p->total.load());
    };
    if (!numberfield(pagenames.maxdim, trim(q.maxdim), &rq.maxdim, error) ||
        !numberlist(pagenames.radius[q.kind], q.radii, &rq.given, error) ||
        !numberfield(pagenames.permutations, trim(q.permutations), &rq.permutations, error) ||
        !numberfield(pagenames.seed, trim(q.seed), &rq.seed, error) || !checkrequest(rq, pagenames, error))
        return REFUSED;
    p->total.store(static_cast<int>(requestcalls(rq)));
    std::vector<double> x;
    std::string label;
    seriesinput in{q.source, q.column};
    in.option = "column";
    in.lists = false;
    if (!parseseries(std::string_view(q.series, static_cast<std::size_t>(q.length)), in, &x, error, &label))
        return REFUSED;
    bdsreport res;
    bdsoutcome outcome;
    try {
        outcome = bdsreportrun(x.data(), static_cast<std::int64_t>(x.size()), rq, pagenames, &res, error);
    } catch (const std::bad_alloc &) {
        res = bdsreport();
        *error = nomemory(static_cast<std::int64_t>(x.size()), rq, nullptr);
        return NOMEMORY;
    }
    switch (outcome) {
    case bdsoutcome::refused:
        return REFUSED;
    case bdsoutcome::stopped:
        return STOPPED;
    default:
        break;
    }
    report r = reportof(q.source, label, res, pagenames);
    p->text[JSON] = written(r, reportformat::json);
    p->text[CSV] = written(r, reportformat::csv);
    /* the table's last line, the short-series note, goes with the notes
     * on radii, where the page wraps it */
    if (!r.note.empty())
        p->text[NOTES] = r.note + "\n";
    r.note.clear();
    p->text[TABLE] = written(r, reportformat::table);
    for (std::size_t e = 0; e < res.eps.size(); e++) {
        std::string note = degenerate(res.c1[e], res.N, res.eps[e]);
        if (!note.empty())
            p->text[NOTES] += note + "\n";
    }
    return DONE;
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void *velmora_new()
{
    return new (std::nothrow) page;
}

EMSCRIPTEN_KEEPALIVE void velmora_free(void *h)
{
    delete static_cast<page *>(h);
}

/* The addresses of the stop flag and of the counts of test calls done and
 * to do, for a page that shares the module's memory. */
EMSCRIPTEN_KEEPALIVE void *velmora_stopflag(void *h)
{
    return &static_cast<page *>(h)->stop;
}

EMSCRIPTEN_KEEPALIVE void *velmora_donecount(void *h)
{
    return &static_cast<page *>(h)->done;
}

EMSCRIPTEN_KEEPALIVE void *velmora_totalcount(void *h)
{
    return &static_cast<page *>(h)->total;
}

/* One run: 0 done (json, csv, table and notes by velmora_text), 1 refused
 * and 2 stopped (the message by velmora_text), 3 out of memory (the core's
 * message by velmora_text, when it could be made).  kind is
 * 0 eps, 1 eps_sd, 2 eps_pairs, 3 eps_range; threads at most (0: every
 * processor). */
EMSCRIPTEN_KEEPALIVE int velmora_run(void *h, const char *series, int length, const char *source, const char *column,
                                     const char *maxdim, int kind, const char *radii, const char *permutations,
                                     const char *seed, int threads)
{
    page *p = static_cast<page *>(h);
    for (std::string &t : p->text)
        std::string().swap(t);
    p->stop.store(0);
    p->done.store(0);
    p->total.store(0);
    if (kind < 0 || kind > 3) {
        p->text[MESSAGE] = "the radius kind must be";
        for (int k = 0; k < 4; k++)
            p->text[MESSAGE] += std::string(k == 0 ? " " : k < 3 ? ", " : " or ") + std::to_string(k) + " (" +
                                pagenames.radius[k] + ")";
        return REFUSED;
    }
    try {
        return run(p, request{series, length, source, column, maxdim, radii, permutations, seed, kind, threads});
    } catch (const std::bad_alloc &) {
        for (std::string &t : p->text)
            std::string().swap(t);
        return NOMEMORY;
    } catch (const std::length_error &) { /* an array longer than memory */
        for (std::string &t : p->text)
            std::string().swap(t);
        return NOMEMORY;
    }
}

/* 0 json, 1 csv, 2 table, 3 notes (one a line), 4 the message. */
EMSCRIPTEN_KEEPALIVE const char *velmora_text(void *h, int which)
{
    return which >= 0 && which <= 4 ? static_cast<page *>(h)->text[which].c_str() : "";
}
}
