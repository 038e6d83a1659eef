// Shared by every demo page: the notice buttons, the live push from the server and a small
// on-page list of what was written to the console.
'use strict';

const notice = (ntype, ntitle, nmsg, nsound) => JSON.stringify({ ntype, ntitle, nmsg, nsound });

// Each entry's payload is the exact console text; `times` logs it that many times in a row.
const NOTICES = [
  { id: 'general-sound', group: 'Genel duyuru', label: 'Sesli',
    payload: notice(1, 'Duyuru', 'Sistem bakımı bu gece 23.00 ile 23.30 arasında yapılacak.', true) },
  { id: 'general-silent', group: 'Genel duyuru', label: 'Sessiz',
    payload: notice(1, 'Duyuru', 'Yeni çalışma saatleri pazartesi başlıyor.', false) },
  { id: 'chat-sound', group: 'Sohbet', label: 'Sesli',
    payload: notice(2, 'Yeni Mesaj', 'Ayşe Yılmaz: Merhaba, siparişim nerede?', true) },
  { id: 'chat-silent', group: 'Sohbet', label: 'Sessiz',
    payload: notice(2, 'Yeni Mesaj', 'Ayşe Yılmaz: Merhaba, siparişim nerede?', false) },
  { id: 'transfer-sound', group: 'Transfer', label: 'Sesli',
    payload: notice(3, 'Transfer', 'Çağrı Öztürk: Transfer', true) },
  { id: 'transfer-silent', group: 'Transfer', label: 'Sessiz',
    payload: notice(3, 'Transfer', 'Çağrı Öztürk: Transfer', false) },
  { id: 'turkish', group: 'Özel durumlar', label: 'Türkçe harfler',
    payload: notice(1, 'Müşteri İşlemi', "Şükrü Çağlar'ın talebi güncellendi: ş ı İ ğ ü ö ç", true) },
  { id: 'duplicate', group: 'Özel durumlar', label: 'Aynı bildirim iki kez', times: 2,
    payload: notice(2, 'Yeni Mesaj', 'Mehmet Demir: Faturamı göremiyorum', true) },
  { id: 'broken-json', group: 'Özel durumlar', label: 'Bozuk JSON',
    payload: '{"ntype":2,"ntitle":"Bozuk","nmsg":"kapanmamış metin' },
  { id: 'no-nmsg', group: 'Özel durumlar', label: 'Metin alanı eksik',
    payload: JSON.stringify({ ntype: 1, ntitle: 'Eksik alan', mesaj: 'Bu iletide metin alanı yok', nsound: true }) },
];

function remember(kind, text) {
  const list = document.getElementById('console-log');
  if (!list) return;
  const item = document.createElement('li');
  const time = document.createElement('time');
  time.textContent = new Date().toLocaleTimeString('tr-TR');
  const what = document.createElement('code');
  what.textContent = text;
  item.append(time, ' ', kind, ' ', what);
  list.prepend(item);
  while (list.children.length > 8) list.lastElementChild.remove();
}

function throwUncaught(why) {
  // Thrown from a timer so that no caller can catch it: the page reports an uncaught error.
  setTimeout(() => { throw new Error('Velmora demo: ' + why); });
  remember('hata', why);
}

function renderNoticeButtons() {
  const box = document.getElementById('notice-buttons');
  if (!box) return;
  const groups = new Map();
  for (const n of NOTICES) {
    if (!groups.has(n.group)) {
      const fieldset = document.createElement('fieldset');
      const legend = document.createElement('legend');
      legend.textContent = n.group;
      fieldset.append(legend);
      box.append(fieldset);
      groups.set(n.group, fieldset);
    }
    const button = document.createElement('button');
    button.type = 'button';
    button.id = 'btn-' + n.id;
    button.textContent = n.label;
    button.title = n.payload;
    button.addEventListener('click', () => {
      for (let i = 0; i < (n.times || 1); i++) console.log(n.payload);
      remember('tıklama', n.payload);
    });
    groups.get(n.group).append(button);
  }
  const button = document.createElement('button');
  button.type = 'button';
  button.id = 'btn-throw';
  button.className = 'danger';
  button.textContent = 'Yakalanmayan hata';
  button.addEventListener('click', () => throwUncaught('düğmeyle atılan hata'));
  groups.get('Özel durumlar').append(button);
}

// A flood the server asked for: `count` console lines, each "{n}" of the text numbered from 1, spread
// evenly over `over` milliseconds (all in one go when 0). A hidden page's timers are slowed down by the
// browser, so each step logs what is due by the clock.
function flood({ text, count, over }) {
  const parts = text.split('{n}');
  let next = 1;
  const logUpTo = (last) => {
    for (; next <= last; next++) console.log(parts.join(String(next)));
  };
  if (!(over > 0)) {
    logUpTo(count);
  } else {
    const start = performance.now();
    const step = () => {
      logUpTo(Math.min(count, Math.ceil(count * (performance.now() - start) / over)));
      if (next <= count) setTimeout(step, 10);
    };
    step();
  }
  remember('sunucu', count + ' × ' + text.slice(0, 80));
}

// A web notification, as help-desk pages that use the browser's standard notifications send them.
// Every step is logged with the prefix "velmora-demo", so that a test can follow it.
// closeAfterMs > 0: the page closes it itself after that long.
function webNotify({ title, body, tag, silent, closeAfterMs }) {
  if (typeof Notification !== 'function') {
    console.log('velmora-demo webnotify unsupported');
    return;
  }
  Notification.requestPermission().then((permission) => {
    console.log('velmora-demo webnotify permission ' + permission);
    if (permission !== 'granted') return;
    const options = { body: body || '', silent: !!silent };
    if (tag) options.tag = tag;
    const n = new Notification(title || 'Velmora Destek', options);
    n.addEventListener('click', () => {
      console.log('velmora-demo webnotify click ' + (tag || title));
      highlightConversation(title + ': ' + (body || ''));
    });
    remember('web bildirimi', title + ' — ' + (body || ''));
    window.velmoraDemoNotifications = window.velmoraDemoNotifications || {};
    window.velmoraDemoNotifications[tag || title] = n;
    if (closeAfterMs > 0) setTimeout(() => n.close(), closeAfterMs);
  });
}

// Marks the conversation whose person a notice names ("Ad Soyad: ileti").
function highlightConversation(text) {
  const name = String(text || '').split(':')[0].trim();
  let found = false;
  for (const item of document.querySelectorAll('.chat li')) {
    const match = !!name && item.querySelector('b').textContent === name;
    item.classList.toggle('active', match);
    found = found || match;
  }
  return found;
}

// A click on a pop-up that the program showed for one of this page's notices.
window.addEventListener('velmora-notice-click', (event) => {
  console.log('velmora-demo notice-click ' + JSON.stringify(event.detail));
  const found = highlightConversation(event.detail && event.detail.nmsg);
  remember('bildirim tıklandı', (event.detail && event.detail.ntitle) + (found ? ' (konuşma açıldı)' : ''));
});

function renderWebNotifyButton() {
  const box = document.getElementById('notice-buttons');
  if (!box) return;
  const fieldset = document.createElement('fieldset');
  const legend = document.createElement('legend');
  legend.textContent = 'Web bildirimi';
  const button = document.createElement('button');
  button.type = 'button';
  button.id = 'btn-web-notification';
  button.textContent = 'Web bildirimi gönder';
  button.addEventListener('click', () =>
    webNotify({ title: 'Gülşen Kılıç', body: 'İade formunu nereden bulurum?', tag: 'sohbet-gulsen' }));
  const status = document.createElement('small');
  status.id = 'in-program';
  status.textContent = window.velmoraAlarm ? ' Velmora Alarm ' + window.velmoraAlarm.version + ' içinde'
                                           : ' Tarayıcıda';
  fieldset.append(legend, button, status);
  box.append(fieldset);
}

// The live stream comes back by itself after an outage, as a help-desk's client does: an EventSource
// gives up for good on an HTTP error (a server restarting answers 500, a proxy 502 or 503), so each error
// closes it and a new one follows after a pause that doubles up to 30 seconds, with some jitter so that
// many pages do not come back in step.
const PUSH_FIRST_PAUSE_MS = 1000;
const PUSH_LONGEST_PAUSE_MS = 30000;

function connectPush() {
  const page = document.body.dataset.page || '';
  const status = document.getElementById('push-status');
  const show = (open) => {
    if (!status) return;
    status.textContent = open ? 'Canlı bağlantı açık' : 'Bağlantı bekleniyor…';
    status.className = open ? 'on' : 'off';
  };
  let pause = PUSH_FIRST_PAUSE_MS;
  let timer = 0;
  const open = () => {
    timer = 0;
    const source = new EventSource('/events?page=' + encodeURIComponent(page));
    source.addEventListener('console', (event) => {
      const text = JSON.parse(event.data);
      console.log(text);
      remember('sunucu', text);
    });
    source.addEventListener('flood', (event) => flood(JSON.parse(event.data)));
    source.addEventListener('throw', () => throwUncaught('sunucunun istediği hata'));
    source.addEventListener('hang', () => {
      for (;;) {}
    });
    source.addEventListener('navigate', (event) => {
      const path = JSON.parse(event.data);
      const local = /^http:\/\/(localhost|127\.0\.0\.1):\d+\//.test(path);
      if (local || (path.startsWith('/') && !path.startsWith('//'))) window.location.assign(path);
    });
    source.addEventListener('webnotify', (event) => webNotify(JSON.parse(event.data)));
    source.addEventListener('open', () => {
      pause = PUSH_FIRST_PAUSE_MS;
      show(true);
    });
    source.addEventListener('error', () => {
      show(false);
      source.close();
      if (timer) return;
      timer = setTimeout(open, pause * (0.8 + Math.random() * 0.4));
      pause = Math.min(pause * 2, PUSH_LONGEST_PAUSE_MS);
    });
  };
  open();
}

console.log('velmora-demo program ' + (window.velmoraAlarm ? window.velmoraAlarm.version : 'none'));
renderNoticeButtons();
renderWebNotifyButton();
connectPush();
