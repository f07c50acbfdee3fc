{
  "name": "an added grammar",
  "count": 3,
  "ratio": 0.5,
  "enabled": true,
  "parts": [null, "one", {"two": 2}]
}
