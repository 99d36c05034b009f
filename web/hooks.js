// hooks.js - joined only into the page the tests open (LISSAJOUS_PAGE_HOOKS),
// never into a product page: what the tests look at inside it.
import { sound } from './sound.js';
import { input } from './input.js';
import { tuning } from './tuning.js';

Module.sound = sound;
Module.input = input;
Module.tuning = tuning;
