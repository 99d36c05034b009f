// Every text of the page, in Polish and in English: one table. The picture
// itself, its caption and its help lines stay the program's, in Polish.
var STRINGS = {
  pl: {
    title: 'Krzywe Lissajous',
    help: ['Strzałki - zmiana a / b', 'A / Z - zmiana fi_st', 'ESC - koniec pokazu'],
    end: 'koniec', save: 'zapisz', sound: 'Dźwięk', input: 'Wejście', motion: 'Ruch', film: 'Film', describe: 'Opis',
    full: 'Pełny ekran', speed: ' prędkość ruchu, stopnie na sekundę',
    noFilm: 'ta przeglądarka nie nagrywa filmów (brak MediaRecorder)',
    recording: 'nagrywanie filmu', saved: 'film zapisany: ', filmFailed: 'nagranie nie powiodło się: ',
    filmEmpty: 'przeglądarka nie dała żadnych danych', filmRefused: 'przeglądarka nie nagrywa tego obrazu',
    noMicrophone: 'brak dostępu do mikrofonu', twoChannels: 'potrzebne dwa kanały: lewy to x, prawy to y',
    tuning: 'Strojenie', note: ' nuta odniesienia', headphones: 'słuchawki na uszy: mikrofon nie może słyszeć tonu odniesienia',
    listening: 'słucham wejścia…', notSettled: 'odczyt się nie ustalił: stan bez zmian',
    ended: 'Program zakończył pracę.', again: 'Uruchom ponownie',
    tooOld: 'ta przeglądarka jest za stara dla tej strony (brak DecompressionStream)',
    other: 'en', switchText: 'EN', switchName: 'English',
  },
  en: {
    title: 'Lissajous curves',
    help: ['Arrows - change a / b', 'A / Z - change fi_st', 'ESC - end of the show'],
    end: 'end', save: 'save', sound: 'Sound', input: 'Input', motion: 'Motion', film: 'Video', describe: 'Describe',
    full: 'Full screen', speed: ' speed of the motion, degrees a second',
    noFilm: 'this browser records no video (it has no MediaRecorder)',
    recording: 'recording a video', saved: 'video saved: ', filmFailed: 'the recording failed: ',
    filmEmpty: 'the browser gave no data', filmRefused: 'the browser does not record this picture',
    noMicrophone: 'no access to the microphone', twoChannels: 'two channels are needed: the left is x, the right y',
    tuning: 'Tuning', note: ' the reference note', headphones: 'use headphones: the microphone must not hear the reference tone',
    listening: 'listening to the input…', notSettled: 'the reading did not settle: the state is unchanged',
    ended: 'The program has ended.', again: 'Start again',
    tooOld: 'this browser is too old for this page (it has no DecompressionStream)',
    other: 'pl', switchText: 'PL', switchName: 'Polski',
  },
};
