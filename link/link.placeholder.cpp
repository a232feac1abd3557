// Replaced by the link code.
