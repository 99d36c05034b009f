// language.js - every text in the page's language, and the key that
// switches it: the state's texts and the status follow at once.
import { T, afterPress, languageChanged, link, page, sayAgain, shownState } from './state.js';

var languageKey = document.getElementById('language');

export function applyLanguage() {
  document.documentElement.lang = page.lang;
  var all = document.querySelectorAll('[data-text]');
  for (var i = 0; i < all.length; ++i) all[i].textContent = T(all[i].getAttribute('data-text'));
  languageKey.firstElementChild.textContent = T('switchText');
  languageKey.lastElementChild.textContent = T('switchName');
  languageKey.lastElementChild.setAttribute('lang', T('other'));
  languageChanged();
  if (page.running) shownState();
  sayAgain();
}

languageKey.addEventListener('click', function (e) {
  page.lang = T('other');
  page.linkLang = true;
  applyLanguage();
  link();
  afterPress(e);
});
