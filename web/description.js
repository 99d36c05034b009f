// description.js - the shape in words, on the key "Opis".
import { page, say } from './state.js';

// "Opis": the shape in words, read into the status at once.
document.getElementById('describe').addEventListener('click', function () {
  say(function () { return page.description.textContent; });
  page.canvas.focus();
});
