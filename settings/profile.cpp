// STUB: replaced by the profile layer.
