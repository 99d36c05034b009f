// description.js - the shape in words, on the key "Opis".
import { afterPress, page, say, show } from './state.js';

// "Opis": the shape in words, shown where the state's large text stands
// until the state changes, and read into the status at once.
document.getElementById('describe').addEventListener('click', function (e) {
  var words = function () { return page.description.textContent; };
  say(words);
  show(words);
  afterPress(e);
});
