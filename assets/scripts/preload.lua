-- Run at start-up, after the built-in defaults and before config.txt.
-- Interface texts, by language: text.<language>.ui.<id>
text = text or {}
text.en = text.en or {}
text.en.ui = text.en.ui or {}
text.de = text.de or {}
text.de.ui = text.de.ui or {}
