/* Headless Chromium driven through its DevTools protocol over
 * --remote-debugging-pipe (file descriptors 3 and 4, messages ended by
 * NUL), so that no WebSocket client and no npm package is needed. */
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

export class Browser {
    constructor(binary, extra = []) {
        this.profile = mkdtempSync(join(tmpdir(), 'velmora-page-'));
        const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                       '--disable-background-networking', '--disable-component-update', '--disable-sync',
                       '--user-data-dir=' + this.profile, '--remote-debugging-pipe', ...extra];
        if (process.getuid && process.getuid() === 0)
            flags.push('--no-sandbox');
        this.proc = spawn(binary, flags, {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe']});
        this.stderr = '';
        this.proc.stderr.on('data', d => { this.stderr += d; });
        this.next = 1;
        this.waiting = new Map();
        this.listeners = [];
        let buf = Buffer.alloc(0);
        this.proc.stdio[4].on('data', d => {
            buf = Buffer.concat([buf, d]);
            for (let end; (end = buf.indexOf(0)) >= 0; buf = buf.subarray(end + 1))
                this.dispatch(JSON.parse(buf.subarray(0, end).toString()));
        });
        this.exited = new Promise(ok => this.proc.on('exit', ok));
    }

    dispatch(msg) {
        if (msg.id && this.waiting.has(msg.id)) {
            const {ok, fail, method} = this.waiting.get(msg.id);
            this.waiting.delete(msg.id);
            if (msg.error)
                fail(new Error(method + ': ' + msg.error.message));
            else
                ok(msg.result);
        } else if (msg.method) {
            for (const l of this.listeners)
                l(msg);
        }
    }

    send(method, params = {}, sessionId) {
        const id = this.next++;
        const msg = {id, method, params};
        if (sessionId)
            msg.sessionId = sessionId;
        this.proc.stdio[3].write(JSON.stringify(msg) + '\0');
        return new Promise((ok, fail) => this.waiting.set(id, {ok, fail, method}));
    }

    /* A new tab at url, with its console and exceptions gathered. */
    async open(url, width = 1200, height = 900) {
        const {targetId} = await this.send('Target.createTarget', {url: 'about:blank'});
        const {sessionId} = await this.send('Target.attachToTarget', {targetId, flatten: true});
        const tab = new Tab(this, sessionId);
        this.listeners.push(m => {
            if (m.sessionId !== sessionId)
                return;
            if (m.method === 'Runtime.consoleAPICalled')
                tab.console.push(m.params.args.map(a => a.value ?? a.description).join(' '));
            if (m.method === 'Runtime.exceptionThrown')
                tab.console.push('exception: ' + JSON.stringify(m.params.exceptionDetails.exception?.description ??
                                                                m.params.exceptionDetails.text));
        });
        await this.send('Runtime.enable', {}, sessionId);
        await this.send('Page.enable', {}, sessionId);
        await this.send('Emulation.setDeviceMetricsOverride',
                        {width, height, deviceScaleFactor: 1, mobile: false}, sessionId);
        await this.send('Page.navigate', {url}, sessionId);
        return tab;
    }

    async close() {
        try {
            await Promise.race([this.send('Browser.close'), new Promise(ok => setTimeout(ok, 3000))]);
        } catch (e) {
        }
        if (this.proc.exitCode === null)
            this.proc.kill();
        await this.exited;
        /* the browser's helpers may write to the profile a little longer */
        for (let tries = 0;; tries++) {
            try {
                rmSync(this.profile, {recursive: true, force: true});
                return;
            } catch (e) {
                if (tries === 50)
                    throw e;
                await new Promise(ok => setTimeout(ok, 100));
            }
        }
    }
}

class Tab {
    constructor(browser, sessionId) {
        this.browser = browser;
        this.session = sessionId;
        this.console = [];
    }

    /* The value of a page expression (awaited when a promise). */
    async eval(expression) {
        const r = await this.browser.send('Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true},
                                          this.session);
        if (r.exceptionDetails)
            throw new Error(expression.slice(0, 60) + ': ' +
                            (r.exceptionDetails.exception?.description ?? r.exceptionDetails.text));
        return r.result.value;
    }

    /* Waits until the expression is truthy, asking every 50 ms. */
    async until(expression, ms = 60000) {
        const end = Date.now() + ms;
        for (;;) {
            let v = null;
            try {
                v = await this.eval(expression);
            } catch (e) {
                /* the page is still loading */
            }
            if (v)
                return v;
            if (Date.now() > end)
                throw new Error('timed out waiting for ' + expression + '\nconsole:\n' + this.console.join('\n'));
            await new Promise(ok => setTimeout(ok, 50));
        }
    }
}
