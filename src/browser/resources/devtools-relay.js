// Runs in the hidden DevTools page: every protocol message for the frontend goes to the relay object
// of the web channel; the inspector itself is not loaded.
(function () {
  if (window.__velmoraChannel) return true;
  window.__velmoraChannel = true;
  window.InspectorFrontendAPI = window.InspectorFrontendAPI || new Proxy({}, { get: () => () => {} });
  let out = null;
  const early = [];
  new QWebChannel(qt.webChannelTransport, (channel) => {
    out = channel.objects.relay;
    for (const m of early) out.deliver(m);
    early.length = 0;
  });
  // Events that nobody in the program reads stay here: a page's every request would otherwise
  // cross to the program several times. Of the events it reads, only the parameters it reads cross,
  // and together: one message per batch. Replies (they start with their id) and the browser's own
  // Target events always pass, whole and at once, after the events that came before them.
  // method → {params: the paths to keep (none: all), mustContain: texts the message must hold,
  // immediate: passes at once}; passOthers: the events not in the map pass whole.
  let wanted = new Map(), passOthers = true;
  window.__velmoraWantedEvents = (w) => { wanted = new Map(Object.entries(w.events)); passOthers = w.passOthers; };
  const head = /^\{"method":"([A-Za-z]+\.[A-Za-z]+)"/;
  const send = (m) => { if (out) out.deliver(m); else early.push(m); };
  const slim = (m, paths) => {
    const message = JSON.parse(m);
    const params = message.params || {};
    const kept = {};
    for (const path of paths) {
      const keys = path.split('.');
      let from = params, to = kept;
      for (let i = 0; i < keys.length; ++i) {
        if (from === null || typeof from !== 'object' || !(keys[i] in from)) break;
        if (i === keys.length - 1) { to[keys[i]] = from[keys[i]]; break; }
        to = to[keys[i]] = to[keys[i]] || {};
        from = from[keys[i]];
      }
    }
    message.params = kept;
    return JSON.stringify(message);
  };
  let batch = [], timer = 0;
  const flush = () => {
    if (timer) clearTimeout(timer);
    timer = 0;
    if (!batch.length) return;
    const events = batch;
    batch = [];
    send('[' + events.join(',') + ']');
  };
  const relay = (m) => {
    const h = head.exec(m);
    if (!h || h[1].startsWith('Target.')) {
      flush();
      send(m);
      return;
    }
    const filter = wanted.get(h[1]);
    if (filter === undefined && !passOthers) return;
    if (filter) {
      if (filter.mustContain && !filter.mustContain.every((text) => m.includes(text))) return;
      if (filter.params) m = slim(m, filter.params);
      if (filter.immediate) {
        flush();
        send(m);
        return;
      }
    }
    batch.push(m);
    if (!timer) timer = setTimeout(flush, 100);
  };
  DevToolsAPI.dispatchMessage = relay;
  let buffer = '', expected = 0;
  DevToolsAPI.dispatchMessageChunk = (chunk, size) => {
    if (size) { buffer = ''; expected = size; }
    buffer += chunk;
    if (new TextEncoder().encode(buffer).length >= expected) { const m = buffer; buffer = ''; expected = 0; relay(m); }
  };
  return true;
})()
