//! Geometric shapes, their areas, and a tiny parser for shape descriptions.

use std::collections::HashMap;
use std::fmt;
use std::str::FromStr;

/// The shapes we know how to measure.
#[derive(Debug, Clone, PartialEq)]
pub enum Shape {
    Circle { radius: f64 },
    Rectangle { width: f64, height: f64 },
    Triangle(f64, f64, f64),
}

#[derive(Debug)]
pub enum ParseError {
    Empty,
    UnknownKind(String),
    BadNumber(std::num::ParseFloatError),
    WrongArity { expected: usize, found: usize },
}

impl fmt::Display for ParseError {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        match self {
            ParseError::Empty => write!(f, "empty description"),
            ParseError::UnknownKind(kind) => write!(f, "unknown shape '{}'", kind),
            ParseError::BadNumber(e) => write!(f, "bad number: {e}"),
            ParseError::WrongArity { expected, found } => {
                write!(f, "expected {expected} numbers, found {found}")
            }
        }
    }
}

impl From<std::num::ParseFloatError> for ParseError {
    fn from(error: std::num::ParseFloatError) -> Self {
        ParseError::BadNumber(error)
    }
}

pub trait Area {
    fn area(&self) -> f64;
    fn perimeter(&self) -> f64;
}

impl Area for Shape {
    fn area(&self) -> f64 {
        match *self {
            Shape::Circle { radius } => std::f64::consts::PI * radius * radius,
            Shape::Rectangle { width, height } => width * height,
            Shape::Triangle(a, b, c) => {
                let s = (a + b + c) / 2.0;
                (s * (s - a) * (s - b) * (s - c)).sqrt()
            }
        }
    }

    fn perimeter(&self) -> f64 {
        match self {
            Shape::Circle { radius } => 2.0 * std::f64::consts::PI * radius,
            Shape::Rectangle { width, height } => 2.0 * (width + height),
            Shape::Triangle(a, b, c) => a + b + c,
        }
    }
}

fn numbers<const N: usize>(words: &[&str]) -> Result<[f64; N], ParseError> {
    if words.len() != N {
        return Err(ParseError::WrongArity { expected: N, found: words.len() });
    }
    let mut out = [0.0_f64; N];
    for (slot, word) in out.iter_mut().zip(words) {
        *slot = word.parse::<f64>()?;
    }
    Ok(out)
}

impl FromStr for Shape {
    type Err = ParseError;

    fn from_str(text: &str) -> Result<Self, Self::Err> {
        let words: Vec<&str> = text.split_whitespace().collect();
        let (kind, rest) = words.split_first().ok_or(ParseError::Empty)?;
        match kind.to_ascii_lowercase().as_str() {
            "circle" => {
                let [radius] = numbers::<1>(rest)?;
                Ok(Shape::Circle { radius })
            }
            "rect" | "rectangle" => {
                let [width, height] = numbers::<2>(rest)?;
                Ok(Shape::Rectangle { width, height })
            }
            "triangle" => {
                let [a, b, c] = numbers::<3>(rest)?;
                Ok(Shape::Triangle(a, b, c))
            }
            other => Err(ParseError::UnknownKind(other.to_owned())),
        }
    }
}

/// Total area by kind of shape, for a list of descriptions; bad lines are counted apart.
pub fn summarize<'a, I>(lines: I) -> (HashMap<&'static str, f64>, usize)
where
    I: IntoIterator<Item = &'a str>,
{
    let mut totals = HashMap::new();
    let mut failures = 0usize;
    for line in lines.into_iter().filter(|l| !l.trim().is_empty()) {
        match line.parse::<Shape>() {
            Ok(shape) => {
                let kind = match shape {
                    Shape::Circle { .. } => "circle",
                    Shape::Rectangle { .. } => "rectangle",
                    Shape::Triangle(..) => "triangle",
                };
                *totals.entry(kind).or_insert(0.0) += shape.area();
            }
            Err(_) => failures += 1,
        }
    }
    (totals, failures)
}

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn parses_and_measures() {
        let shape: Shape = "rect 3 4".parse().unwrap();
        assert_eq!(shape.area(), 12.0);
        assert!(matches!("hexagon 1".parse::<Shape>(), Err(ParseError::UnknownKind(_))));
        let (totals, failures) = summarize(["circle 1", "triangle 3 4 5", "bad", ""]);
        assert_eq!(failures, 1);
        assert!((totals["triangle"] - 6.0).abs() < 1e-9);
    }
}
