//! Temperatures.
use std::fmt;

/// A temperature in degrees Celsius.
#[derive(Debug, Clone, Copy, PartialEq)]
pub struct Celsius(pub f64);

impl fmt::Display for Celsius {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "{:.1} °C", self.0)
    }
}

fn warmest(readings: &[Celsius]) -> Option<Celsius> {
    readings.iter().copied().fold(None, |best, r| match best {
        Some(b) if b.0 >= r.0 => Some(b),
        _ => Some(r),
    })
}

fn main() {
    let days = [Celsius(12.5), Celsius(-3.0), Celsius(21.25)];
    println!("{}", warmest(&days).unwrap_or(Celsius(0.0)));
}
