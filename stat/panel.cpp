/* The run of a panel: many series under one request, spread over the
 * threads a series at a time, each series on a workspace that its thread
 * keeps from one series to the next. */
#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>

#include "../corr/fkc.h"
#include "run.h"
#include "runon.h"

namespace {

// Workers share this state without a lock, except for failure: next hands each index to one
// worker, which alone writes that index's slot in reports, outcomes and errors. An outcome starts
// as stopped, so a series never begun reads as such.
struct panel {
    const std::vector<panelseries> &series;
    const bdsrequest &rq;
    const argnames &names;
    int each; /* threads per series */
    std::vector<bdsreport> reports;
    std::vector<bdsoutcome> outcomes;
    std::vector<std::string> errors;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> firstrefused; /* no series after it is begun */
    std::atomic<std::int64_t> calls{0};
    std::mutex lock;
    std::exception_ptr failure; /* the first, thrown again by the caller; under lock */
    std::atomic<bool> failed{false};

    panel(const std::vector<panelseries> &s, const bdsrequest &r, const argnames &n, int threads)
        : series(s), rq(r), names(n), each(threads), reports(s.size()), outcomes(s.size(), bdsoutcome::stopped),
          errors(s.size()), firstrefused(s.size())
    {
    }

    bool over() const { return failed.load() || (rq.stop && rq.stop->load(std::memory_order_relaxed)); }

    /* Series after series until none is left, on one workspace. */
    void work()
    {
        // Each worker changes a copy of the request, since rq is shared. The count passed to
        // progress runs over the whole panel, so the number from a single series' run is dropped.
        bdsrequest own = rq;
        own.threads = each;
        if (rq.progress)
            own.progress = [this](std::int64_t) { rq.progress(calls.fetch_add(1) + 1); };
        ownedwork w(runsettings(each, rq.stop));
        // Indices go out in rising order, so when series i is refused every lower one has already
        // been claimed.
        for (std::size_t i; (i = next.fetch_add(1)) < series.size() && i < firstrefused.load() && !over();)
            one(w, own, i);
    }

    void one(workspace *w, const bdsrequest &own, std::size_t i)
    {
        const panelseries &s = series[i];
        // named.series borrows the characters of s.name, which the caller's vector keeps alive
        // through the run.
        argnames named = names;
        named.series = s.name.c_str();
        bdsreport plan;
        outcomes[i] = planoutcome(s.x, s.n, own, named, &plan, &errors[i]);
        if (outcomes[i] == bdsoutcome::done)
            outcomes[i] = reporton(w, own, s.x, std::move(plan), &reports[i]);
        if (outcomes[i] != bdsoutcome::refused)
            return;
        // Lowers firstrefused to the least refused index. A failed exchange reloads was: if 5 is
        // stored, 3 replaces it; if 3 is stored, 5 leaves the loop at once.
        std::size_t was = firstrefused.load();
        while (i < was && !firstrefused.compare_exchange_weak(was, i)) {
        }
    }

    // Keeps an exception from leaving the worker; the others finish the series they are on and
    // begin no more.
    void guarded()
    {
        try {
            work();
        } catch (...) {
            std::lock_guard<std::mutex> hold(lock);
            if (!failure)
                failure = std::current_exception();
            failed.store(true);
        }
    }
};

void part(void *arg, int)
{
    static_cast<panel *>(arg)->guarded();
}

} // namespace

bdsoutcome panelrun(const std::vector<panelseries> &series, const bdsrequest &rq, const argnames &names,
                    std::vector<bdsreport> *out, std::string *error, std::size_t *which)
{
    if (!checkrequest(rq, names, error)) {
        *which = 0;
        return bdsoutcome::refused;
    }
    fkcsettings cap{};
    cap.threads = rq.threads;
    int threads = fkcthreads(&cap);
    // With 8 threads, 3 series run at once on 8 / 3 = 2 threads each, and 20 series run 8 at once
    // on one each. An empty panel still gets one worker, which finds nothing to do.
    int atonce = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads),
                                                         std::max<std::size_t>(series.size(), 1)));
    panel p(series, rq, names, std::max(1, threads / atonce));
    {
        fkcsettings set{};
        set.threads = atonce;
        ownedwork crew(set);
        fkcparts(crew, atonce, part, &p);
    }
    // An exception outranks a stop, and a stop outranks a refusal.
    if (p.failure)
        std::rethrow_exception(p.failure);
    if (rq.stop && rq.stop->load())
        return bdsoutcome::stopped;
    // The lowest refused index is reported, so the answer doesn't depend on which thread was
    // refused first.
    for (std::size_t i = 0; i < series.size(); i++)
        if (p.outcomes[i] == bdsoutcome::refused) {
            *error = p.errors[i];
            *which = i;
            return bdsoutcome::refused;
        }
    // *out is written only when every series is done.
    for (bdsoutcome o : p.outcomes)
        if (o != bdsoutcome::done)
            return bdsoutcome::stopped;
    *out = std::move(p.reports);
    return bdsoutcome::done;
}
